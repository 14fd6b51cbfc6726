// Linux on x86-64's facts for the POSIX layer (posix/machine.hpp says what
// each one is).
#pragma once

#include <signal.h>

namespace conrt::platform {

// SIGSTKFLT and SIGPWR are Linux's own.
inline constexpr int end_signals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGTRAP, SIGABRT,   SIGUSR1, SIGUSR2, SIGALRM,
                                      SIGTERM, SIGSTKFLT, SIGXCPU, SIGIO,   SIGVTALRM, SIGPROF, SIGPWR,  SIGSYS};

// x86-64 traps an integer division by zero (#DE) and, once unmasked in
// MXCSR, each floating-point exception (#XM).
inline constexpr bool integer_division_traps = true;
inline constexpr bool float_exceptions_trap = true;

}  // namespace conrt::platform
