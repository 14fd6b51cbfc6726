// The signals whose default action ends a Linux process, but for the
// faults, which the runtime reports, and SIGPIPE and SIGXFSZ, which it
// ignores: each must end a program by itself, with its output passed on.
#pragma once

#include <signal.h>

#include <vector>

namespace testing_support {

// Of the real-time range, its two ends and one inside it. SIGRTMIN and
// SIGRTMAX are calls into the C library, not constants. Not to a program
// under qemu-user (CONRT_UNDER_QEMU): qemu gives the program the host's
// real-time signal SIGRTMIN + n as the target's 32 + n, two below the
// program's own SIGRTMIN + n, which its C library keeps for itself, so a
// real-time signal sent from here reaches it under another number.
inline std::vector<int> ending_signals()
{
#ifdef CONRT_UNDER_QEMU
    return {SIGHUP,  SIGINT,    SIGQUIT, SIGTRAP, SIGABRT,   SIGUSR1, SIGUSR2, SIGALRM,
            SIGTERM, SIGSTKFLT, SIGXCPU, SIGIO,   SIGVTALRM, SIGPROF, SIGPWR,  SIGSYS};
#else
    return {SIGHUP,  SIGINT, SIGQUIT,   SIGTRAP, SIGABRT, SIGUSR1, SIGUSR2,  SIGALRM,      SIGTERM, SIGSTKFLT,
            SIGXCPU, SIGIO,  SIGVTALRM, SIGPROF, SIGPWR,  SIGSYS,  SIGRTMIN, SIGRTMIN + 1, SIGRTMAX};
#endif
}

}  // namespace testing_support
