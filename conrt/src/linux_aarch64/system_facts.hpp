// Linux on AArch64's facts for the POSIX layer (posix/machine.hpp says what
// each one is).
#pragma once

#include <signal.h>

namespace conrt::platform {

// SIGSTKFLT and SIGPWR are Linux's own. SIGTRAP is not among them: on
// AArch64 it is also the fault of the trap instruction (brk, which the
// compiler emits for __builtin_trap), which x86-64 raises as SIGILL. This
// folder takes it (machine_linux_aarch64.cpp) and hands the fault to the
// handler of SIGILL, and a SIGTRAP a process sent to the handler that
// these signals share, so that it still ends the program as they do.
inline constexpr int end_signals[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGABRT,   SIGUSR1, SIGUSR2, SIGALRM, SIGTERM,
                                      SIGSTKFLT, SIGXCPU, SIGIO,   SIGVTALRM, SIGPROF, SIGPWR,  SIGSYS};

// AArch64 does not trap an integer division by zero: sdiv and udiv give 0.
// Nor do its floating-point exceptions trap on most cores: whether the
// trap-enable bits of FPCR can be set is the implementation's choice, and
// where a core leaves them out they read as zero (qemu implements none:
// they read as zero under qemu-aarch64); the exceptions then only set
// FPSR's cumulative flags. The runtime does not use them where a core has
// them either, so that every board stops alike. So the runtime finds both
// itself: the compiler checks each division of code built on the runtime,
// and the runtime's routines test the flags when they are entered
// (machine_linux_aarch64.cpp).
inline constexpr bool integer_division_traps = false;
inline constexpr bool float_exceptions_trap = false;

}  // namespace conrt::platform
