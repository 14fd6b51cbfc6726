// The signals whose default action ends a Linux process, but for the
// faults, which the runtime reports, and SIGPIPE and SIGXFSZ, which it
// ignores: each must end a program by itself, with its output passed on.
#pragma once

#include <signal.h>

#include <vector>

namespace testing_support {

// Of the real-time range, its two ends and one inside it. SIGRTMIN and
// SIGRTMAX are calls into the C library, not constants.
inline std::vector<int> ending_signals()
{
    return {SIGHUP,  SIGINT, SIGQUIT,   SIGTRAP, SIGABRT, SIGUSR1, SIGUSR2,  SIGALRM,      SIGTERM, SIGSTKFLT,
            SIGXCPU, SIGIO,  SIGVTALRM, SIGPROF, SIGPWR,  SIGSYS,  SIGRTMIN, SIGRTMIN + 1, SIGRTMAX};
}

}  // namespace testing_support
