#!/usr/bin/env bash
# Instructions of a whole run of powser, stackloop and deeprec with output to
# a file, counted by callgrind, against minimal C programs that make the same
# write calls (the program's output in 256-byte pieces), linked dynamically
# and statically. Usage: bench/startup_cost.sh [build directory]
set -euo pipefail
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/minimal.c" <<'C'
#include <fcntl.h>
#include <unistd.h>
static char data[1 << 16];
int main(int argc, char **argv)
{
    int fd = open(argv[1], O_RDONLY);
    int n = read(fd, data, sizeof data);
    close(fd);
    for (int i = 0; i < n; i += 256) write(1, data + i, n - i < 256 ? n - i : 256);
    return 0;
}
C
cc -O2 "$work/minimal.c" -o "$work/minimal-dynamic"
cc -O2 -static "$work/minimal.c" -o "$work/minimal-static"

instructions() {
    valgrind --tool=callgrind --callgrind-out-file="$work/out.cg" "$@" 2>&1 >"$work/run.out" |
        sed -n 's/.*Collected : //p'
}

printf '%-10s %12s %16s %15s\n' program program "minimal dynamic" "minimal static"
for p in powser stackloop deeprec; do
    "$build/$p/$p" > "$work/$p.out"
    printf '%-10s %12s %16s %15s\n' "$p" "$(instructions "$build/$p/$p")" \
        "$(instructions "$work/minimal-dynamic" "$work/$p.out")" \
        "$(instructions "$work/minimal-static" "$work/$p.out")"
done
