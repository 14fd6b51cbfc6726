// The POSIX layer's needs of Linux on AArch64: the registers of a signal's
// context, and the faults the processor does not raise (system_facts.hpp),
// found here and handed to the fault handler that posix/ installs as the
// processor's signal would be, with the place they were found at as the
// faulting instruction:
// - a zero divisor: every integer division of code built on the runtime is
//   checked by the compiler (-fsanitize=integer-divide-by-zero, in
//   sources.cmake), which calls __ubsan_handle_divrem_overflow_abort below
//   instead of dividing; the stop is at that call, on the division's line;
// - a floating-point exception: while set_float_traps has them on, each
//   routine of the runtime tests the flags of invalid operation, division
//   by zero and overflow when it is entered (-finstrument-functions, in
//   sources.cmake, calls __cyg_profile_func_enter below); one that is set
//   stops at the call of that routine, the program's next operation of the
//   runtime after the one that failed; the exit tests them too;
// - the trap instruction (brk), which raises SIGTRAP here where x86-64's
//   raises SIGILL: SIGTRAP is this folder's, which hands brk's fault to the
//   handler of SIGILL and a SIGTRAP sent by a process to the handler of the
//   signals that end the process, as that handler would take it.

#include <fenv.h>
#include <signal.h>
#include <ucontext.h>

#include <cstdlib>

#include "platform.hpp"
#include "posix/machine.hpp"

// The routines below run where the runtime's flow is at any instant; they
// are never instrumented themselves.
#define CONRT_NOT_INSTRUMENTED [[gnu::no_instrument_function]]

namespace conrt::platform {

namespace {

// Whether the calling thread's floating-point exceptions stop the program:
// FPCR's trap enables, where this folder cannot set them.
thread_local bool float_traps_on = false;

constexpr int stopping_exceptions = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
// glibc's exception bits are those of FPSR, which is read directly.
static_assert(FE_INVALID == 1 && FE_DIVBYZERO == 2 && FE_OVERFLOW == 4);

// Hands the fault SIGFPE with `code` at the instruction `at` to the
// handler of SIGFPE, as the processor's signal would; with no handler of
// the program's, the process ends by the signal, as it would by the
// processor's.
CONRT_NOT_INSTRUMENTED [[noreturn]] void raise_fpe(int code, std::uintptr_t at, std::uintptr_t stack_pointer)
{
    // The stop's report runs the runtime's routines, which must not find the
    // flags again.
    float_traps_on = false;
    feclearexcept(FE_ALL_EXCEPT);

    siginfo_t info{};
    info.si_signo = SIGFPE;
    info.si_code = code;
    info.si_addr = reinterpret_cast<void*>(at);
    static ucontext_t context;
    context.uc_mcontext.pc = at;
    context.uc_mcontext.sp = stack_pointer;
    struct sigaction handler{};
    if (sigaction(SIGFPE, nullptr, &handler) == 0 && (handler.sa_flags & SA_SIGINFO) != 0) {
        handler.sa_sigaction(SIGFPE, &info, &context);
    }
    signal(SIGFPE, SIG_DFL);
    sigset_t fpe;
    sigemptyset(&fpe);
    sigaddset(&fpe, SIGFPE);
    sigprocmask(SIG_UNBLOCK, &fpe, nullptr);
    raise(SIGFPE);
    std::abort();
}

CONRT_NOT_INSTRUMENTED std::uintptr_t address_of(void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// While the traps are on, an exception whose flag is set stops the program
// at the instruction `at`.
CONRT_NOT_INSTRUMENTED inline void test_float_flags(std::uintptr_t at, std::uintptr_t stack_pointer)
{
    if (!float_traps_on) return;
    std::uint64_t flags;
    asm volatile("mrs %0, fpsr" : "=r"(flags));
    if ((flags & stopping_exceptions) == 0) [[likely]]
        return;
    int code = (flags & FE_DIVBYZERO) != 0 ? FPE_FLTDIV : (flags & FE_OVERFLOW) != 0 ? FPE_FLTOVF : FPE_FLTINV;
    raise_fpe(code, at, stack_pointer);
}

// The exit, by a return from main or a call of exit, which may come after
// the program's last call of the runtime: the flags are tested in the
// exit's call of the handlers that atexit registered, before the runtime's
// exit sequence, which the program's start-up (constructor priority 101)
// registers before this one is.
CONRT_NOT_INSTRUMENTED void test_flags_at_exit()
{
    test_float_flags(address_of(__builtin_return_address(0)), address_of(__builtin_frame_address(0)));
}
[[gnu::constructor(102)]] CONRT_NOT_INSTRUMENTED void watch_the_exit() { std::atexit(test_flags_at_exit); }

// Whether the program was started with SIGTRAP ignored: a SIGTRAP sent to
// it then stays ignored.
bool trap_ignored = false;

// SIGTRAP: brk's fault (the kernel's, with a positive code) goes to the
// handler of SIGILL, which takes any other processor fault; one sent by a
// process goes to the handler that the ending signals share (end_signals),
// as the runtime installs it, reset to the default action on entry (which
// it raises again after its work). Without such a handler the default
// action ends the process, as it would have without the runtime.
CONRT_NOT_INSTRUMENTED void on_trap(int signal, siginfo_t* info, void* context)
{
    struct sigaction handler{};
    if (info->si_code > 0) {
        if (sigaction(SIGILL, nullptr, &handler) == 0 && (handler.sa_flags & SA_SIGINFO) != 0) {
            handler.sa_sigaction(signal, info, context);
        }
        // The trap instruction runs again, now with the default action.
        ::signal(SIGTRAP, SIG_DFL);
        return;
    }
    if (trap_ignored) return;
    ::signal(SIGTRAP, SIG_DFL);
    for (int s : end_signals) {
        if (sigaction(s, nullptr, &handler) == 0 && (handler.sa_flags & SA_SIGINFO) == 0 &&
            handler.sa_handler != SIG_DFL && handler.sa_handler != SIG_IGN) {
            handler.sa_handler(signal);
            break;
        }
    }
    raise(signal);
}

CONRT_NOT_INSTRUMENTED bool take_traps()
{
    struct sigaction sa{};
    sa.sa_sigaction = on_trap;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    struct sigaction old{};
    if (sigaction(SIGTRAP, &sa, &old) == 0)
        trap_ignored = (old.sa_flags & SA_SIGINFO) == 0 && old.sa_handler == SIG_IGN;
    return true;
}
// Before main, so that a program that never starts the runtime has it too.
const bool traps_taken = take_traps();

}  // namespace

FaultRegisters fault_registers(const void* signal_context)
{
    const mcontext_t& regs = static_cast<const ucontext_t*>(signal_context)->uc_mcontext;
    return {static_cast<std::uintptr_t>(regs.pc), static_cast<std::uintptr_t>(regs.sp)};
}

bool set_float_traps(bool on)
{
    // A parent may start the program with SIGTRAP blocked, and brk's fault
    // ends a process whose SIGTRAP is blocked unreported (arm_faults, which
    // turns the traps on, unblocks the other faults' signals).
    if (on && traps_taken) {
        sigset_t trap;
        sigemptyset(&trap);
        sigaddset(&trap, SIGTRAP);
        sigprocmask(SIG_UNBLOCK, &trap, nullptr);
    }
    bool were_on = float_traps_on;
    feclearexcept(FE_ALL_EXCEPT);
    float_traps_on = on;
    return were_on;
}

}  // namespace conrt::platform

// The compiler's calls (sources.cmake): a zero divisor, in the code of the
// program and of the runtime, and the entry of each routine of the runtime.
extern "C" {

CONRT_NOT_INSTRUMENTED [[noreturn]] void __ubsan_handle_divrem_overflow_abort(void*, void*, void*)
{
    using namespace conrt::platform;
    raise_fpe(FPE_INTDIV, address_of(__builtin_return_address(0)), address_of(__builtin_frame_address(0)));
}

CONRT_NOT_INSTRUMENTED void __ubsan_handle_divrem_overflow(void* data, void* lhs, void* rhs)
{
    __ubsan_handle_divrem_overflow_abort(data, lhs, rhs);
}

CONRT_NOT_INSTRUMENTED void __cyg_profile_func_enter(void*, void* call_site)
{
    using namespace conrt::platform;
    test_float_flags(address_of(call_site), address_of(__builtin_frame_address(0)));
}

CONRT_NOT_INSTRUMENTED void __cyg_profile_func_exit(void*, void*) {}
}
