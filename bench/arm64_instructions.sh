#!/usr/bin/env bash
# Instructions of whole runs of the AArch64 programs of a cross build (the
# arm64 preset), counted under qemu-aarch64: one instruction a translation
# block (-singlestep) and every block's run logged (-d nochain,exec), so
# that the log has a line for each instruction run. Only a check that the
# counts stay where they were: qemu tells nothing of a board's time. As
# bench/startup_cost.sh does for x86-64, powser, stackloop and deeprec with
# output to a file, against minimal static C programs that make the same
# write calls, then `echo 0 | queens` and stackloop against an empty static
# C program. Usage: bench/arm64_instructions.sh [build directory]
set -euo pipefail
build=${1:-build-arm64}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

aarch64-linux-gnu-gcc -O2 -static "$(dirname "$0")/minimal_writes.c" -o "$work/minimal-static"
echo 'int main(void) { return 0; }' > "$work/empty.c"
aarch64-linux-gnu-gcc -O2 -static "$work/empty.c" -o "$work/empty-static"

instructions() {
    qemu-aarch64 -singlestep -d nochain,exec -D "$work/exec.log" "$@" >"$work/run.out" <"$work/input"
    grep -c '^Trace' "$work/exec.log"
}

echo 0 > "$work/input"
printf '%-10s %12s %15s\n' program program "minimal static"
for p in powser stackloop deeprec; do
    qemu-aarch64 "$build/$p/$p" > "$work/$p.out" < "$work/input"
    printf '%-10s %12s %15s\n' "$p" "$(instructions "$build/$p/$p")" \
        "$(instructions "$work/minimal-static" "$work/$p.out")"
done

echo
echo "start-up against an empty static C program, input 0"
empty=$(instructions "$work/empty-static")
printf '%-10s %12s %12s %7s\n' program instructions "empty C" ratio
for p in queens stackloop; do
    own=$(instructions "$build/$p/$p")
    printf '%-10s %12s %12s %7.3f\n' "$p" "$own" "$empty" "$(awk "BEGIN { print $own / $empty }")"
done
