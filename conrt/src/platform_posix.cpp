// The platform layer on a POSIX system with a terminal for its console.

#include <backtrace.h>
#include <errno.h>
#include <fcntl.h>
#include <fenv.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>
#include <unwind.h>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include <cstring>
#include <vector>

#include "code_page.hpp"
#include "demangle.hpp"
#include "platform.hpp"
#include "system_calls_posix.hpp"

namespace conrt::platform {

SystemCalls system_calls = {
    ::read,
    ::write,
    [](const char* name, int flags, mode_t mode) { return ::open(name, flags, mode); },
    ::close,
    ::flock,
    ::ftruncate,
    ::fstat,
    ::poll,
};

namespace {

// The one place where the operating system's reasons become failure codes.
struct ErrnoCode {
    int error;
    std::uint16_t code;
};
constexpr ErrnoCode failure_codes[] = {
    {ENOENT, 2},        // file not found (open_file tells a missing path apart: 3)
    {ENOTDIR, 3},       // a part of the path is no directory
    {ENAMETOOLONG, 3},
    {ELOOP, 3},
    {EMFILE, 4},        // too many open files
    {ENFILE, 4},
    {EACCES, 5},        // access denied
    {EPERM, 5},
    {EISDIR, 5},
    {EEXIST, 5},
    {ENOTEMPTY, 5},
    {EWOULDBLOCK, 5},   // the file is held by another process (a read or write waits instead)
    {EBUSY, 5},
    {ETXTBSY, 5},
    {EBADF, 6},         // invalid handle
    {ENOSPC, 101},      // disk full
    {EDQUOT, 101},
    {EFBIG, 101},       // the file may grow no further
    {EROFS, 150},       // write-protected medium
    {ENXIO, 151},       // device not found
    {ENODEV, 151},
    {ENOMEDIUM, 152},   // device not ready
    {ESPIPE, 156},      // seek error
    {EIO, 162},         // general failure
};

std::uint16_t failure_code_of(int error)
{
    for (const ErrnoCode& e : failure_codes) {
        if (e.error == error) return e.code;
    }
    return 162;
}

// A missing file and a missing directory on its path both arrive as ENOENT.
std::uint16_t missing_file_code(const std::string& name)
{
    std::string::size_type slash = name.rfind('/');
    if (slash == std::string::npos || slash == 0) return 2;
    struct stat st;
    std::string dir = name.substr(0, slash);
    return (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? 2 : 3;
}

// A standard descriptor the program was started without is held by
// /dev/null, so that no file the program opens takes its number (and the
// program's output with it). The streams use -1 for it instead, on which
// every read and write fails as on the closed descriptor.
Handle input_handle = STDIN_FILENO;
Handle output_handle = STDOUT_FILENO;

// A descriptor left non-blocking by a process that shares it refuses with
// EAGAIN what would block; the program waits for it as it would for a
// blocking one. Returns false, with errno set, when the wait fails.
bool wait_until_ready(int fd, short events)
{
    pollfd p{fd, events, 0};
    while (system_calls.poll(&p, 1, -1) < 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace

void hold_standard_handles()
{
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // Every lower number is in use by now, so open takes this one.
        ::open("/dev/null", O_RDWR);
        if (fd == STDIN_FILENO) input_handle = -1;
        if (fd == STDOUT_FILENO) output_handle = -1;
    }
}

Handle standard_input() { return input_handle; }
Handle standard_output() { return output_handle; }

bool is_console(Handle h) { return isatty(static_cast<int>(h)) == 1; }

std::uint16_t write_all(Handle h, const unsigned char* data, std::size_t n)
{
    int fd = static_cast<int>(h);
    while (n > 0) {
        ssize_t done = system_calls.write(fd, data, n);
        if (done < 0) {
            if (errno == EINTR || (would_block(errno) && wait_until_ready(fd, POLLOUT))) continue;
            return failure_code_of(errno);
        }
        if (done == 0) return 101;
        data += done;
        n -= static_cast<std::size_t>(done);
    }
    return 0;
}

std::uint16_t write_console(Handle h, const unsigned char* data, std::size_t n)
{
    std::string text;
    text.reserve(n * 3);
    for (std::size_t i = 0; i < n; ++i) append_utf8(text, cp852_to_unicode(data[i]));
    return write_all(h, reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

std::size_t read(Handle h, unsigned char* data, std::size_t n, std::uint16_t& failure)
{
    int fd = static_cast<int>(h);
    for (;;) {
        ssize_t got = system_calls.read(fd, data, n);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno == EINTR || (would_block(errno) && wait_until_ready(fd, POLLIN))) continue;
        if (errno == EPIPE) return 0;
        failure = failure_code_of(errno);
        return 0;
    }
}

std::size_t read_console(Handle h, unsigned char* data, std::size_t n, std::uint16_t& failure)
{
    // Every character becomes one byte, so n raw bytes never give more than
    // n bytes; a character split between two reads is finished by the next.
    static Utf8Decoder decoder;
    for (;;) {
        unsigned char raw[256];
        std::size_t got = read(h, raw, n < sizeof raw ? n : sizeof raw, failure);
        if (got == 0) return 0;
        std::size_t count = 0;
        for (std::size_t i = 0; i < got; ++i) {
            decoder.take(raw[i], [&](char32_t c) {
                if (count < n) data[count++] = unicode_to_cp852(c);
            });
        }
        if (count > 0) return count;
    }
}

std::uint16_t open_file(const std::string& name, Open how, Handle& h, std::int64_t& length)
{
    int flags = how == Open::existing_read ? O_RDONLY : O_RDWR;
    if (how == Open::create_read_write) flags |= O_CREAT;
    int fd = system_calls.open(name.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) return errno == ENOENT ? missing_file_code(name) : failure_code_of(errno);

    // Lock before emptying, so that a file another process holds is refused
    // whole, not emptied under it.
    if (system_calls.flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        (how == Open::create_read_write && system_calls.ftruncate(fd, 0) != 0)) {
        int error = errno;
        system_calls.close(fd);
        return failure_code_of(error);
    }
    struct stat st;
    if (system_calls.fstat(fd, &st) != 0) {
        int error = errno;
        system_calls.close(fd);
        return failure_code_of(error);
    }
    h = fd;
    length = st.st_size;
    return 0;
}

std::uint16_t close_file(Handle h)
{
    return system_calls.close(static_cast<int>(h)) == 0 ? 0 : failure_code_of(errno);
}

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
        case FPE_FLTDIV: return 200;
        case FPE_FLTOVF: return 205;
        case FPE_FLTINV: return 207;
        default: return 217;
        }
    case SIGSEGV: {
        auto addr = reinterpret_cast<std::uintptr_t>(info->si_addr);
        bool near_stack = addr + stack_reach >= stack_pointer && addr <= stack_pointer + stack_reach;
        return near_stack ? 202 : 216;
    }
    default: return 217;
    }
}

void on_signal(int signal, siginfo_t* info, void* context)
{
    // A fault while a fault is being reported ends the process at once.
    static volatile sig_atomic_t stopping = 0;
    if (stopping) _exit(217);
    stopping = 1;
    const mcontext_t& regs = static_cast<ucontext_t*>(context)->uc_mcontext;
    auto ip = static_cast<std::uintptr_t>(regs.gregs[REG_RIP]);
    auto sp = static_cast<std::uintptr_t>(regs.gregs[REG_RSP]);
    fault_stop(fault_number(signal, info, sp), ip);
}

}  // namespace

void arm_faults(void (*on_fault)(std::uint16_t number, std::uintptr_t address))
{
    fault_stop = on_fault;

    // The report of a stack overflow must be written on a stack of its own.
    // Its pages cost nothing until a fault touches them.
    constexpr std::size_t alt_size = 512 * 1024;
    void* alt = mmap(nullptr, alt_size, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (alt != MAP_FAILED) {
        stack_t st{};
        st.ss_sp = alt;
        st.ss_size = alt_size;
        sigaltstack(&st, nullptr);
    }

    struct sigaction sa{};
    sa.sa_sigaction = on_signal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    for (int s : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) sigaction(s, &sa, nullptr);

    // A write to a closed pipe, or past the file size limit, is a refused
    // write that the program reports, not a signal that kills it.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);

    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
}

void exit_process(int code)
{
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer build looks for leaks at exit, but _exit skips that.
    __lsan_do_leak_check();
#endif
    _exit(code);
}

namespace {

struct Frame {
    std::uintptr_t ip;
    bool before_insn;  // ip is the faulting instruction, not a return address
};

struct Walk {
    std::uintptr_t from;
    int max_frames;
    int count = 0;
    bool found = false;
    Frame frames[260]{};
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
    return walk.count == walk.max_frames ? _URC_END_OF_STACK : _URC_NO_REASON;
}

void ignore_error(void*, const char*, int) {}

// backtrace_pcinfo calls this once for each routine whose code the address
// is in, innermost first: an inlined routine, then the routine it was
// inlined into, on out to the one that was called.
int take_place(void* data, std::uintptr_t, const char* file, int line, const char* function)
{
    auto& places = *static_cast<std::vector<CodePlace>*>(data);
    CodePlace place;
    if (function != nullptr) place.routine = demangled(function);
    if (file != nullptr) place.file = file;
    place.line = line;
    places.push_back(place);
    return 0;
}

void take_symbol(void* data, std::uintptr_t, const char* symbol, std::uintptr_t, std::uintptr_t)
{
    auto& place = *static_cast<CodePlace*>(data);
    if (symbol != nullptr) place.routine = demangled(symbol);
}

// The routines at a frame's address, innermost first; one unknown place
// when nothing is known of it.
std::vector<CodePlace> places_of(backtrace_state* state, const Frame& frame)
{
    if (state == nullptr) return {CodePlace{}};
    // A return address lies after the call; the call itself is one byte back.
    std::uintptr_t pc = frame.before_insn ? frame.ip : frame.ip - 1;
    std::vector<CodePlace> places;
    backtrace_pcinfo(state, pc, take_place, ignore_error, &places);
    if (places.empty()) places.emplace_back();
    if (places.size() == 1 && places[0].routine.empty()) backtrace_syminfo(state, pc, take_symbol, ignore_error, &places[0]);
    return places;
}

}  // namespace

void walk_calls(std::uintptr_t from, bool is_fault, int max_callers,
                void (*line)(std::uintptr_t address, const CodePlace& place, void* data), void* data)
{
    Walk walk{from, max_callers + 1};
    _Unwind_Backtrace(collect_frame, &walk);
    if (!walk.found) walk.frames[walk.count++] = Frame{from, is_fault};

    // The symbol tables are read only now, when a report needs them.
    backtrace_state* state = backtrace_create_state(nullptr, 0, ignore_error, nullptr);
    // Each routine inlined at a frame's address has its own line, with that
    // address, and counts as a caller.
    int shown = 0;
    for (int i = 0; i < walk.count; ++i) {
        for (const CodePlace& place : places_of(state, walk.frames[i])) {
            line(walk.frames[i].ip, place, data);
            if (place.routine == "main" || ++shown > max_callers) return;
        }
    }
}

}  // namespace conrt::platform
