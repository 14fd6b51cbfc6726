// The platform layer on a POSIX system: faults, the memory set aside for
// the report, the exit and the back-trace. Input and output are in
// io_posix.cpp; what POSIX leaves to the system and the processor, in
// machine.hpp.

#include <errno.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <unwind.h>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include <conrt/errors.hpp>

#include "backtrace_places.hpp"
#include "platform.hpp"
#include "posix/end_signals_posix.hpp"
#include "posix/machine.hpp"

namespace conrt::platform {

namespace {

void (*fault_stop)(std::uint16_t, std::uintptr_t);

// A fault at an address this close to the stack pointer is the stack running
// into its guard page; a nil pointer or a wild one lies far from it.
constexpr std::uintptr_t stack_reach = 64 * 1024;

std::uint16_t fault_number(int signal, const siginfo_t* info, std::uintptr_t stack_pointer)
{
    switch (signal) {
    case SIGFPE:
        switch (info->si_code) {
        case FPE_INTDIV:
        case FPE_FLTDIV: return division_by_zero;
        case FPE_FLTOVF: return float_overflow;
        case FPE_FLTINV: return invalid_float_operation;
        default: return processor_fault;
        }
    case SIGSEGV: {
        auto addr = reinterpret_cast<std::uintptr_t>(info->si_addr);
        bool near_stack = addr + stack_reach >= stack_pointer && addr <= stack_pointer + stack_reach;
        return near_stack ? stack_overflow : access_violation;
    }
    default: return processor_fault;
    }
}

// Reading the debug information for a report can fault when memory is
// exhausted: the back-trace library does not survive every refused mapping.
// The fault then returns to the walk, which goes on with addresses alone.
sigjmp_buf reading_places;
volatile sig_atomic_t places_being_read = 0;

// The handler of the fault signals, on the stack of its own. A fault comes
// from the instruction the program's flow is at, so the stop it calls runs
// as that flow's own stop would, the report included.
void on_signal(int signal, siginfo_t* info, void* context)
{
    if (places_being_read) {
        places_being_read = 0;
        siglongjmp(reading_places, 1);
    }
    // A fault while a fault is being reported ends the process at once.
    static volatile sig_atomic_t stopping = 0;
    if (stopping) _exit(processor_fault);
    stopping = 1;
    FaultRegisters at = fault_registers(context);
    fault_stop(fault_number(signal, info, at.stack_pointer), at.instruction);
}

}  // namespace

bool arm_faults(void (*on_fault)(std::uint16_t number, std::uintptr_t address))
{
    fault_stop = on_fault;

    // The report of a stack overflow must be written on a stack of its own,
    // held in static storage so that it is there whatever memory is left.
    alignas(16) static unsigned char alternate_stack[64 * 1024];
    stack_t st{};
    st.ss_sp = alternate_stack;
    st.ss_size = sizeof alternate_stack;
    sigaltstack(&st, nullptr);

    struct sigaction sa{};
    sa.sa_sigaction = on_signal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    // A parent may start the program with these signals blocked, and a
    // fault whose signal is blocked ends the process unreported.
    sigset_t faults;
    sigemptyset(&faults);
    for (int s : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) {
        sigaction(s, &sa, nullptr);
        sigaddset(&faults, s);
    }
    sigprocmask(SIG_UNBLOCK, &faults, nullptr);

    // A write to a closed pipe, or past the file size limit, is a refused
    // write that the program reports, not a signal that kills it.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);

    set_float_traps(true);
    return true;
}

namespace {

void (*end_stop)();

// How deep the flow is in hand-overs, and the ending signal that landed in
// one, 0 for none (begin_hand_over in platform.hpp).
volatile sig_atomic_t handing_over = 0;
volatile sig_atomic_t held_signal = 0;

// The handler of the ending signals, which may land at any instant of the
// program's flow: it touches only its own flags and what end_stop may (see
// arm_end_signals in platform.hpp). In a hand-over it only notes the signal,
// and end_hand_over calls it again once the write is over.
void on_end_signal(int signal)
{
    // A second signal while the first one's output is passed on ends the
    // process at once.
    static volatile sig_atomic_t ending = 0;
    if (!ending) {
        if (handing_over != 0) {
            held_signal = signal;
            return;
        }
        ending = 1;
        end_stop();
    }
    raise(signal);  // the handler was reset to the default when it was entered
}

// One call a signal: the old disposition comes back with the new one's
// setting, and only a signal that was ignored takes a second call. The old
// one is read only when sigaction has filled it.
void catch_end_signal(int signal, const struct sigaction& sa)
{
    struct sigaction old;
    if (sigaction(signal, &sa, &old) == 0 && old.sa_handler == SIG_IGN) sigaction(signal, &old, nullptr);
}

}  // namespace

void arm_end_signals(void (*on_end)())
{
    end_stop = on_end;
    struct sigaction sa{};
    sa.sa_handler = on_end_signal;
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    for (int s : end_signals) catch_end_signal(s, sa);
    // SIGRTMIN and SIGRTMAX are calls into the C library, not constants.
    for (int s = SIGRTMIN, last = SIGRTMAX; s <= last; ++s) catch_end_signal(s, sa);
}

void begin_hand_over()
{
    handing_over = handing_over + 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void end_hand_over()
{
    std::atomic_signal_fence(std::memory_order_seq_cst);
    handing_over = handing_over - 1;
    if (handing_over == 0 && held_signal != 0) on_end_signal(held_signal);
}

bool end_signal_held() { return held_signal != 0; }

namespace {

struct Outermost {
    const std::uintptr_t* routines;
    std::size_t count;
    bool in_routine = false;  // the frame just seen is one of the routines
    std::uintptr_t caller = 0;
};

_Unwind_Reason_Code find_outermost(_Unwind_Context* context, void* data)
{
    auto& o = *static_cast<Outermost*>(data);
    if (o.in_routine) o.caller = static_cast<std::uintptr_t>(_Unwind_GetIP(context));
    auto start = static_cast<std::uintptr_t>(_Unwind_GetRegionStart(context));
    o.in_routine = std::find(o.routines, o.routines + o.count, start) != o.routines + o.count;
    return _URC_NO_REASON;
}

}  // namespace

std::uintptr_t caller_of_outermost(const std::uintptr_t* routines, std::size_t count)
{
    Outermost o{routines, count};
    _Unwind_Backtrace(find_outermost, &o);
    return o.caller;
}

namespace {

// Address space held from the start for the run-time error report: reading
// the debug information takes about 1.3 MB of mappings, more for a larger
// program (1.5 MB fell short for the tests' stops program), and the
// report's text a little heap, which an exhausted heap or stack may have
// left no room for. Untouched, its pages cost no memory.
constexpr std::size_t report_memory_size = 1792 * 1024;
void* report_memory = nullptr;

}  // namespace

bool set_aside_report_memory()
{
    void* p =
        mmap(nullptr, report_memory_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return false;
    report_memory = p;
    return true;
}

void give_back_report_memory()
{
    if (report_memory != nullptr) munmap(report_memory, report_memory_size);
    report_memory = nullptr;
}

void exit_process(int code)
{
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer build looks for leaks at exit, but _exit skips that.
    __lsan_do_leak_check();
#endif
    _exit(code);
}

std::uint32_t clock_seed()
{
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    // Nanoseconds since the epoch, both halves kept.
    const auto ns = static_cast<std::uint64_t>(t.tv_sec) * 1000000000u + static_cast<std::uint64_t>(t.tv_nsec);
    return static_cast<std::uint32_t>(ns ^ (ns >> 32));
}

namespace {

struct Frame {
    std::uintptr_t ip;
    bool before_insn;  // ip is the faulting instruction, not a return address
};

struct Walk {
    std::uintptr_t from;
    int count = 0;
    bool found = false;
    Frame frames[most_callers + 1]{};
};

_Unwind_Reason_Code collect_frame(_Unwind_Context* context, void* data)
{
    auto& walk = *static_cast<Walk*>(data);
    int before_insn = 0;
    auto ip = static_cast<std::uintptr_t>(_Unwind_GetIPInfo(context, &before_insn));
    if (!walk.found) {
        if (ip != walk.from) return _URC_NO_REASON;
        walk.found = true;
    }
    walk.frames[walk.count++] = Frame{ip, before_insn != 0};
    return walk.count == most_callers + 1 ? _URC_END_OF_STACK : _URC_NO_REASON;
}

// The routines at a frame's address, innermost first.
std::vector<CodePlace> places_of(backtrace_state* state, const Frame& frame)
{
    // A return address lies after the call; the call itself is one byte back.
    return backtrace_places(state, frame.before_insn ? frame.ip : frame.ip - 1);
}

}  // namespace

void walk_calls(std::uintptr_t from, bool is_fault, bool (*take)(const Call& call, void* data), void* data)
{
    Walk walk{from};
    _Unwind_Backtrace(collect_frame, &walk);
    if (!walk.found) walk.frames[walk.count++] = Frame{from, is_fault};

    // The symbol tables are read only now, when a report needs them.
    // Only the reading returns here on a fault: one in `take` is a fault in
    // the report, which ends the process.
    volatile int i = 0;
    if (sigsetjmp(reading_places, 1) == 0) {
        places_being_read = 1;
        backtrace_state* state = backtrace_create_state(nullptr, 0, ignore_backtrace_error, nullptr);
        places_being_read = 0;
        while (i < walk.count) {
            places_being_read = 1;
            std::vector<CodePlace> places = places_of(state, walk.frames[i]);
            places_being_read = 0;
            if (!take(Call{walk.frames[i].ip, places.data(), places.size()}, data)) return;
            i = i + 1;
        }
        return;
    }
    // Reading the places faulted: the frames not yet handed on, by address.
    const CodePlace unknown;
    while (i < walk.count && take(Call{walk.frames[i].ip, &unknown, 1}, data)) i = i + 1;
}

}  // namespace conrt::platform
