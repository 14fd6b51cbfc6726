// The POSIX layer's needs of Linux on x86-64: the registers of a signal's
// context, the signals that end a process, and the floating-point traps
// (glibc's), which POSIX leaves open.

#include <fenv.h>
#include <signal.h>
#include <ucontext.h>

#include <iterator>

#include "platform.hpp"
#include "posix/machine.hpp"

namespace conrt::platform {

FaultRegisters fault_registers(const void* signal_context)
{
    const mcontext_t& regs = static_cast<const ucontext_t*>(signal_context)->uc_mcontext;
    return {static_cast<std::uintptr_t>(regs.gregs[REG_RIP]), static_cast<std::uintptr_t>(regs.gregs[REG_RSP])};
}

namespace {

// SIGSTKFLT and SIGPWR are Linux's own.
constexpr int listed_end_signals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGTRAP, SIGABRT,   SIGUSR1, SIGUSR2, SIGALRM,
                                      SIGTERM, SIGSTKFLT, SIGXCPU, SIGIO,   SIGVTALRM, SIGPROF, SIGPWR,  SIGSYS};

}  // namespace

// Constant data, which the start-up reads before any static object is built.
constinit const SignalList end_signals = {std::begin(listed_end_signals), std::end(listed_end_signals)};

// x86-64 traps an integer division by zero (#DE) and, once unmasked in
// MXCSR, each floating-point exception (#XM).
const bool integer_division_traps = true;
const bool float_exceptions_trap = true;

bool set_float_traps(bool on)
{
    constexpr int traps = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
    bool were_on = (fegetexcept() & traps) != 0;
    feclearexcept(FE_ALL_EXCEPT);
    if (on) {
        feenableexcept(traps);
    } else {
        fedisableexcept(traps);
    }
    return were_on;
}

}  // namespace conrt::platform
