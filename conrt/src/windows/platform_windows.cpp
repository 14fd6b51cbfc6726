// The platform layer on Windows, with the Win32 console for its terminal.

#include <windows.h>

#include <float.h>
#include <signal.h>

#include <algorithm>
#include <iterator>

#include <conrt/errors.hpp>

#include "code_page.hpp"
#include "platform.hpp"
#include "windows/code_places_windows.hpp"

namespace conrt::platform {

namespace {

HANDLE handle_of(Handle h) { return reinterpret_cast<HANDLE>(h); }

// The one place where the operating system's reasons become failure codes.
struct ErrorCode {
    DWORD error;
    IoError code;
};
constexpr ErrorCode failure_codes[] = {
    {ERROR_FILE_NOT_FOUND, file_not_found},
    {ERROR_PATH_NOT_FOUND, path_not_found},
    {ERROR_INVALID_NAME, path_not_found},
    {ERROR_BAD_PATHNAME, path_not_found},
    {ERROR_FILENAME_EXCED_RANGE, path_not_found},
    {ERROR_INVALID_DRIVE, path_not_found},
    {ERROR_TOO_MANY_OPEN_FILES, too_many_open_files},
    {ERROR_ACCESS_DENIED, access_denied},
    {ERROR_SHARING_VIOLATION, access_denied},  // the file is held by another process
    {ERROR_LOCK_VIOLATION, access_denied},
    {ERROR_FILE_EXISTS, access_denied},
    {ERROR_ALREADY_EXISTS, access_denied},
    {ERROR_DIR_NOT_EMPTY, access_denied},
    {ERROR_INVALID_HANDLE, invalid_handle},
    {ERROR_DISK_FULL, disk_full},
    {ERROR_HANDLE_DISK_FULL, disk_full},
    {ERROR_WRITE_PROTECT, write_protected},
    {ERROR_BAD_UNIT, unknown_unit},
    {ERROR_NOT_READY, drive_not_ready},
    {ERROR_BAD_COMMAND, unknown_command},
    {ERROR_CRC, crc_error},
    {ERROR_BAD_LENGTH, bad_request_length},
    {ERROR_SEEK, seek_error},
    {ERROR_NOT_DOS_DISK, disk_not_accessible},
    {ERROR_SECTOR_NOT_FOUND, sector_not_found},
    {ERROR_OUT_OF_PAPER, out_of_paper},
    {ERROR_WRITE_FAULT, write_fault},
    {ERROR_READ_FAULT, read_fault},
    {ERROR_GEN_FAILURE, general_failure},
};

std::uint16_t failure_code_of(DWORD error)
{
    for (const ErrorCode& e : failure_codes) {
        if (e.error == error) return e.code;
    }
    return general_failure;
}

std::uint16_t last_failure() { return failure_code_of(GetLastError()); }

}  // namespace

// A file opened here never becomes a standard handle, whatever standard
// handles the program was started without.
void hold_standard_handles() {}

Handle standard_input() { return reinterpret_cast<Handle>(GetStdHandle(STD_INPUT_HANDLE)); }
Handle standard_output() { return reinterpret_cast<Handle>(GetStdHandle(STD_OUTPUT_HANDLE)); }

// Only a console handle has a console mode; files, pipes and the null
// device have none.
bool is_terminal(Handle h)
{
    DWORD mode = 0;
    return GetConsoleMode(handle_of(h), &mode) != 0;
}

std::uint16_t write_all(Handle h, const unsigned char* data, std::size_t n)
{
    while (n > 0) {
        DWORD done = 0;
        DWORD ask = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
        if (!WriteFile(handle_of(h), data, ask, &done, nullptr)) return last_failure();
        if (done == 0) return disk_full;
        data += done;
        n -= done;
    }
    return 0;
}

// The characters go through the wide console API, so they show as code page
// 852 whatever code page the console itself is set to.
// Without the heap, as the way out of an ending signal passes output on
// with it: the characters go out each time a buffer on the stack fills,
// which a stream's buffer never fills.
std::uint16_t write_terminal(Handle h, const unsigned char* data, std::size_t n)
{
    wchar_t text[512];
    while (n > 0) {
        const std::size_t piece = n < std::size(text) ? n : std::size(text);
        for (std::size_t i = 0; i < piece; ++i) text[i] = static_cast<wchar_t>(stream_character(data[i]));
        const wchar_t* rest = text;
        std::size_t left = piece;
        while (left > 0) {
            DWORD done = 0;
            if (!WriteConsoleW(handle_of(h), rest, static_cast<DWORD>(left), &done, nullptr)) return last_failure();
            if (done == 0) return disk_full;
            rest += done;
            left -= done;
        }
        data += piece;
        n -= piece;
    }
    return 0;
}

std::size_t read(Handle h, unsigned char* data, std::size_t n, std::uint16_t& failure)
{
    DWORD got = 0;
    if (ReadFile(handle_of(h), data, static_cast<DWORD>(n), &got, nullptr)) return got;
    DWORD error = GetLastError();
    // The writing end of a pipe went away: the end of input.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    failure = failure_code_of(error);
    return 0;
}

std::size_t read_terminal(Handle h, unsigned char* data, std::size_t n, std::uint16_t& failure)
{
    // Every character becomes one byte. A character beyond the code page's
    // reach that takes two UTF-16 units becomes one "?": its second unit is
    // dropped, whichever read it arrives in.
    for (;;) {
        wchar_t typed[256];
        DWORD got = 0;
        DWORD ask = static_cast<DWORD>(std::min<std::size_t>(n, 256));
        if (!ReadConsoleW(handle_of(h), typed, ask, &got, nullptr)) {
            DWORD error = GetLastError();
            if (error != ERROR_BROKEN_PIPE) failure = failure_code_of(error);
            return 0;
        }
        if (got == 0) return 0;
        std::size_t count = 0;
        for (DWORD i = 0; i < got; ++i) {
            if (typed[i] >= 0xDC00 && typed[i] <= 0xDFFF) continue;
            data[count++] = unicode_to_cp852(typed[i] >= 0xD800 && typed[i] <= 0xDBFF ? U'?' : char32_t{typed[i]});
        }
        if (count > 0) return count;
    }
}

std::uint16_t open_file(const std::string& name, Open how, Handle& h, std::int64_t& length)
{
    // The name's bytes are code page 852 like all of the programs' texts.
    std::wstring path(name.size(), L' ');
    for (std::size_t i = 0; i < name.size(); ++i) {
        path[i] = static_cast<wchar_t>(cp852_to_unicode(static_cast<unsigned char>(name[i])));
    }
    DWORD access = how == Open::existing_read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    DWORD disposition = how == Open::create_read_write ? CREATE_ALWAYS : OPEN_EXISTING;
    // Share mode 0: while the file is open no other process can open it, and
    // a file another process holds is refused whole, not emptied under it.
    HANDLE file = CreateFileW(path.c_str(), access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return last_failure();
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) {
        std::uint16_t failure = last_failure();
        CloseHandle(file);
        return failure;
    }
    h = reinterpret_cast<Handle>(file);
    length = size.QuadPart;
    return 0;
}

std::uint16_t close_file(Handle h) { return CloseHandle(handle_of(h)) ? 0 : last_failure(); }

namespace {

void (*fault_stop)(std::uint16_t, std::uintptr_t);

// The processor faults and their run-time error numbers. Any other exception
// is left to whoever handles it; one that nobody handles is processor_fault.
struct FaultNumber {
    DWORD exception;
    RunError number;
};
constexpr FaultNumber fault_numbers[] = {
    {EXCEPTION_INT_DIVIDE_BY_ZERO, division_by_zero},
    {EXCEPTION_INT_OVERFLOW, division_by_zero},  // a quotient too large: the same division fault
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, division_by_zero},
    {EXCEPTION_FLT_OVERFLOW, float_overflow},
    {EXCEPTION_FLT_INVALID_OPERATION, invalid_float_operation},
    {EXCEPTION_STACK_OVERFLOW, stack_overflow},
    {EXCEPTION_ACCESS_VIOLATION, access_violation},
    {EXCEPTION_ILLEGAL_INSTRUCTION, processor_fault},
    {EXCEPTION_PRIV_INSTRUCTION, processor_fault},
    {EXCEPTION_DATATYPE_MISALIGNMENT, processor_fault},
    {EXCEPTION_IN_PAGE_ERROR, processor_fault},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, processor_fault},
    {EXCEPTION_FLT_DENORMAL_OPERAND, processor_fault},
    {EXCEPTION_FLT_INEXACT_RESULT, processor_fault},
    {EXCEPTION_FLT_UNDERFLOW, processor_fault},
    {EXCEPTION_FLT_STACK_CHECK, processor_fault},
};

// SSE faults may arrive as one code for all of them; the status flags of
// the faulting context tell which condition it was.
constexpr DWORD float_multiple_faults = 0xC00002B4;
constexpr DWORD float_multiple_traps = 0xC00002B5;

std::uint16_t sse_fault_number(DWORD mxcsr)
{
    if (mxcsr & 0x01) return invalid_float_operation;
    if (mxcsr & 0x04) return division_by_zero;
    if (mxcsr & 0x08) return float_overflow;
    return processor_fault;
}

std::uint16_t fault_number(const EXCEPTION_RECORD& record, const CONTEXT& context)
{
    if (record.ExceptionCode == float_multiple_faults || record.ExceptionCode == float_multiple_traps) {
        return sse_fault_number(context.MxCsr);
    }
    for (const FaultNumber& f : fault_numbers) {
        if (f.exception == record.ExceptionCode) return f.number;
    }
    return 0;
}

// The fault being reported. The report is written on a fiber of its own, so
// that a stack overflow leaves it room; the walk starts from this context.
std::uint16_t fault_taken = 0;
CONTEXT fault_context;
void* report_fiber = nullptr;

void WINAPI write_fault_report(void*) { fault_stop(fault_taken, static_cast<std::uintptr_t>(fault_context.Rip)); }

LONG stop_at(std::uint16_t number, const CONTEXT& context)
{
    // A fault while a fault is being reported ends the process at once.
    if (fault_taken != 0) ExitProcess(processor_fault);
    fault_taken = number;
    fault_context = context;
    // The report does no arithmetic that should trap again.
    set_float_traps(false);
    if (report_fiber != nullptr) SwitchToFiber(report_fiber);
    write_fault_report(nullptr);
    return EXCEPTION_CONTINUE_SEARCH;
}

LONG WINAPI on_exception(EXCEPTION_POINTERS* e)
{
    std::uint16_t number = fault_number(*e->ExceptionRecord, *e->ContextRecord);
    if (number == 0) return EXCEPTION_CONTINUE_SEARCH;
    return stop_at(number, *e->ContextRecord);
}

// The exception codes of a C++ throw of GCC's unwinder: "GCC" with a kind
// in the top byte.
constexpr DWORD gcc_exception = 0x20474343;
constexpr DWORD gcc_exception_mask = 0x20FFFFFF;

LONG WINAPI on_unhandled(EXCEPTION_POINTERS* e)
{
    // A throw that no handler takes goes on after its raise, where the C++
    // library calls std::terminate, with the frames that threw still there.
    const EXCEPTION_RECORD& r = *e->ExceptionRecord;
    if ((r.ExceptionCode & gcc_exception_mask) == gcc_exception && (r.ExceptionFlags & EXCEPTION_NONCONTINUABLE) == 0) {
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    return stop_at(processor_fault, *e->ContextRecord);
}

}  // namespace

bool arm_faults(void (*on_fault)(std::uint16_t number, std::uintptr_t address))
{
    fault_stop = on_fault;

    // The exception dispatch after a stack overflow needs stack of its own;
    // the report then goes on on the fiber's stack.
    ULONG guarantee = 64 * 1024;
    SetThreadStackGuarantee(&guarantee);
    if (ConvertThreadToFiber(nullptr) != nullptr) {
        report_fiber = CreateFiber(512 * 1024, write_fault_report, nullptr);
    }

    AddVectoredExceptionHandler(1, on_exception);
    SetUnhandledExceptionFilter(on_unhandled);
    // Errors are the program's to report, never a dialogue box's.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);

    set_float_traps(true);
    return report_fiber != nullptr;
}

bool set_float_traps(bool on)
{
    // A trap is on when its mask bit is clear.
    constexpr unsigned int traps = _EM_INVALID | _EM_ZERODIVIDE | _EM_OVERFLOW;
    unsigned int control = 0;
    _controlfp_s(&control, 0, 0);
    bool were_on = (control & traps) != traps;
    _clearfp();
    _controlfp_s(&control, on ? _MCW_EM & ~traps : _MCW_EM, _MCW_EM);
    return were_on;
}

namespace {

void (*end_stop)();

// The program's own thread, which an end request stops before end_stop runs.
HANDLE program_thread = nullptr;

// Set by the first way out that runs end_stop: abort's or an end request's.
volatile LONG ending = 0;

// How deep the program's thread is in hand-overs (begin_hand_over in
// platform.hpp).
volatile LONG handing_over = 0;

void on_abort(int)
{
    // abort runs on the program's thread. An end request that came first is
    // about to stop this thread and end the process itself.
    if (InterlockedExchange(&ending, 1) != 0) Sleep(INFINITE);
    end_stop();
    // The C library's abort goes on to end the process with code 3.
}

// Runs on a thread of its own, which the system starts for each of the
// console's end requests (Ctrl-C, Ctrl-Break, the console window closing,
// logging off, shutting down), while the program's thread goes on, perhaps
// in the middle of handing a stream's buffer on. So that thread is stopped
// first, wherever it is, and end_stop meets it as a POSIX signal's handler
// meets the flow it interrupts: frozen at one instant, and never in a
// hand-over, which it is let finish first, so that none of the bytes is
// lost or written twice. SuspendThread only asks for the stop;
// GetThreadContext returns once it has happened.
// A request while another's or abort's way out is under way ends the
// process at once, as a second signal does on POSIX. The process ends with
// the code of the system's own handler, but by TerminateProcess: ExitProcess
// would call into the DLLs, which may wait for a lock the stopped thread
// holds.
BOOL WINAPI on_end_request(DWORD)
{
    if (InterlockedExchange(&ending, 1) == 0) {
        // A write still waiting after a second (for a pipe's reader, say)
        // keeps its bytes: the process ends without end_stop, which would
        // write them a second time.
        for (int tries = 0; tries < 1000 && SuspendThread(program_thread) != static_cast<DWORD>(-1); ++tries) {
            CONTEXT context{};
            context.ContextFlags = CONTEXT_CONTROL;
            GetThreadContext(program_thread, &context);
            if (handing_over == 0) {
                end_stop();
                break;
            }
            ResumeThread(program_thread);
            Sleep(1);
        }
    }
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return TRUE;
}

}  // namespace

// Of the C library's signals only abort's ends a console program; the
// console's end requests take the place of the others, in plain mode and in
// screen mode alike. Those the program was started to ignore (Ctrl-C, with
// a new process group) the system keeps from the handler.
void arm_end_signals(void (*on_end)())
{
    end_stop = on_end;
    signal(SIGABRT, on_abort);
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &program_thread,
                    THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, 0);
    SetConsoleCtrlHandler(on_end_request, TRUE);
}

void begin_hand_over() { InterlockedIncrement(&handing_over); }
void end_hand_over() { InterlockedDecrement(&handing_over); }

namespace {

// Memory committed from the start for the run-time error report: what a
// process may commit is what runs out here, and the report reads the
// program file's symbols and lines into the heap.
constexpr std::size_t report_memory_size = 2048 * 1024;
void* report_memory = nullptr;

}  // namespace

bool set_aside_report_memory()
{
    report_memory = VirtualAlloc(nullptr, report_memory_size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    return report_memory != nullptr;
}

void give_back_report_memory()
{
    if (report_memory != nullptr) VirtualFree(report_memory, 0, MEM_RELEASE);
    report_memory = nullptr;
}

void exit_process(int code) { ExitProcess(static_cast<UINT>(code)); }

std::uint32_t clock_seed()
{
    // Tenths of a microsecond since 1601, both halves kept.
    FILETIME t;
    GetSystemTimePreciseAsFileTime(&t);
    return t.dwLowDateTime ^ t.dwHighDateTime;
}

namespace {

// One step outward: the context of the caller. A function without unwind
// data is a leaf whose return address is on top of the stack.
bool unwind(CONTEXT& context, bool at_fault)
{
    // A return address may lie just past its routine, after a call that
    // does not return; the call itself is one byte back.
    DWORD64 lookup = at_fault ? context.Rip : context.Rip - 1;
    DWORD64 image = 0;
    RUNTIME_FUNCTION* function = RtlLookupFunctionEntry(lookup, &image, nullptr);
    if (function == nullptr) {
        context.Rip = *reinterpret_cast<const DWORD64*>(context.Rsp);
        context.Rsp += 8;
    } else {
        void* handler_data = nullptr;
        DWORD64 frame = 0;
        RtlVirtualUnwind(UNW_FLAG_NHANDLER, image, context.Rip, function, &context, &handler_data, &frame, nullptr);
    }
    return context.Rip != 0;
}

}  // namespace

std::uintptr_t caller_of_outermost(const std::uintptr_t* routines, std::size_t count)
{
    CONTEXT context;
    RtlCaptureContext(&context);
    std::uintptr_t caller = 0;
    bool in_routine = false;  // the frame just seen is one of the routines
    // A broken stack could lead the walk round in circles; the bound ends it.
    for (int step = 0; step < 1000; ++step) {
        auto ip = static_cast<std::uintptr_t>(context.Rip);
        if (in_routine) caller = ip;
        DWORD64 image = 0;
        RUNTIME_FUNCTION* function = RtlLookupFunctionEntry(context.Rip - 1, &image, nullptr);
        std::uintptr_t start = function == nullptr ? 0 : static_cast<std::uintptr_t>(image + function->BeginAddress);
        in_routine = start != 0 && std::find(routines, routines + count, start) != routines + count;
        if (!unwind(context, false)) break;
    }
    return caller;
}

void walk_calls(std::uintptr_t from, bool is_fault, bool (*take)(const Call& call, void* data), void* data)
{
    const CodePlaces places;
    CONTEXT context;
    bool found = is_fault && fault_taken != 0 && fault_context.Rip == from;
    if (found) {
        context = fault_context;
    } else {
        RtlCaptureContext(&context);
    }
    bool at_fault = found;
    int calls = 0;
    // False once the walk is done.
    auto hand_on = [&](std::uintptr_t ip, std::uintptr_t pc) {
        const std::vector<CodePlace> at = places.at(pc);
        return take(Call{ip, at.data(), at.size()}, data) && ++calls <= most_callers;
    };
    // A broken stack could lead the walk round in circles; the bound ends it.
    for (int step = 0; step < 1000; ++step) {
        auto ip = static_cast<std::uintptr_t>(context.Rip);
        if (!found && ip == from) found = true;
        if (found && !hand_on(ip, at_fault ? ip : ip - 1)) return;
        if (!unwind(context, at_fault)) break;
        at_fault = false;
    }
    if (!found) hand_on(from, is_fault ? from : from - 1);
}

}  // namespace conrt::platform
