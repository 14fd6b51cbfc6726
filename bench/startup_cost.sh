#!/usr/bin/env bash
# Instructions of a whole run of powser, stackloop and deeprec with output to
# a file, counted by callgrind, against minimal C programs that make the same
# write calls (the program's output in 256-byte pieces), linked dynamically
# and statically. Then the start-up alone: `echo 0 | queens` and stackloop
# against an empty static C program, in instructions and in wall time of
# paired runs. Usage: bench/startup_cost.sh [build directory [pairs]]
set -euo pipefail
build=${1:-build}
pairs=${2:-400}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cc -O2 "$(dirname "$0")/minimal_writes.c" -o "$work/minimal-dynamic"
cc -O2 -static "$(dirname "$0")/minimal_writes.c" -o "$work/minimal-static"

echo 'int main(void) { return 0; }' > "$work/empty.c"
cc -O2 -static "$work/empty.c" -o "$work/empty-static"

# Runs two programs in turn, the first of each pair alternating (A B, B A,
# ...) so that neither always has the other's warm caches. Each run is
# spawned with standard input from a file and output to /dev/null and timed
# from the spawn to the end of its wait. Prints the medians of both and the
# median of the pairs' ratios.
cat > "$work/paired.c" <<'C'
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
extern char **environ;
static double run_us(char *path, const char *input)
{
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, input, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    char *argv[] = {path, NULL};
    struct timespec a, b;
    pid_t pid;
    int status;
    clock_gettime(CLOCK_MONOTONIC, &a);
    if (posix_spawn(&pid, path, &fa, NULL, argv, environ) != 0) exit(1);
    waitpid(pid, &status, 0);
    clock_gettime(CLOCK_MONOTONIC, &b);
    posix_spawn_file_actions_destroy(&fa);
    return (b.tv_sec - a.tv_sec) * 1e6 + (b.tv_nsec - a.tv_nsec) / 1e3;
}
static int by_value(const void *x, const void *y)
{
    double a = *(const double *)x, b = *(const double *)y;
    return (a > b) - (a < b);
}
int main(int argc, char **argv)
{
    int n = atoi(argv[1]);
    double *ta = malloc(n * sizeof *ta), *tb = malloc(n * sizeof *tb), *ratio = malloc(n * sizeof *ratio);
    for (int i = 0; i < n; ++i) {
        if (i % 2 == 0) {
            ta[i] = run_us(argv[3], argv[2]);
            tb[i] = run_us(argv[4], argv[2]);
        } else {
            tb[i] = run_us(argv[4], argv[2]);
            ta[i] = run_us(argv[3], argv[2]);
        }
        ratio[i] = ta[i] / tb[i];
    }
    qsort(ta, n, sizeof *ta, by_value);
    qsort(tb, n, sizeof *tb, by_value);
    qsort(ratio, n, sizeof *ratio, by_value);
    printf("%.1f %.1f %.3f\n", ta[n / 2], tb[n / 2], ratio[n / 2]);
    return 0;
}
C
cc -O2 "$work/paired.c" -o "$work/paired"

instructions() {
    valgrind --tool=callgrind --callgrind-out-file="$work/out.cg" "$@" 2>&1 >"$work/run.out" <"$work/input" |
        sed -n 's/.*Collected : //p'
}

echo 0 > "$work/input"
printf '%-10s %12s %16s %15s\n' program program "minimal dynamic" "minimal static"
for p in powser stackloop deeprec; do
    "$build/$p/$p" > "$work/$p.out"
    printf '%-10s %12s %16s %15s\n' "$p" "$(instructions "$build/$p/$p")" \
        "$(instructions "$work/minimal-dynamic" "$work/$p.out")" \
        "$(instructions "$work/minimal-static" "$work/$p.out")"
done

echo
echo "start-up against an empty static C program, input 0; wall time: medians of $pairs paired runs"
empty=$(instructions "$work/empty-static")
printf '%-10s %12s %12s %7s %12s %12s %7s\n' program instructions "empty C" ratio "wall (us)" "empty C" ratio
# Each program is timed as a copy made by cp: a file just written by the
# linker starts about 10 % slower than a copy of it, for the empty C program
# as for the others, and how the linker left it in the page cache is not
# what is measured here.
cp "$work/empty-static" "$work/empty-copy"
for p in queens stackloop; do
    own=$(instructions "$build/$p/$p")
    cp "$build/$p/$p" "$work/$p-copy"
    read -r wall wall_empty wall_ratio < <("$work/paired" "$pairs" "$work/input" "$work/$p-copy" "$work/empty-copy")
    printf '%-10s %12s %12s %7.3f %12s %12s %7s\n' "$p" "$own" "$empty" "$(awk "BEGIN { print $own / $empty }")" \
        "$wall" "$wall_empty" "$wall_ratio"
done
