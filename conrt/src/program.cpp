// Start-up and the three ways a program ends: the end of its main block,
// halt_program, and the run-time error stop, all through one exit sequence;
// and what is left of that sequence when a signal or abort ends it.

#include <conrt/program.hpp>

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <iterator>

#include "platform.hpp"
#include "program_state.hpp"
#include "streams.hpp"

namespace conrt {

void (*leave_screen_mode)() = nullptr;
void (*leave_screen_mode_at_signal)() = nullptr;

namespace {

// The error state of the process.
std::uint16_t error_number = 0;
std::uintptr_t error_address = 0;
bool error_recorded = false;
bool error_is_fault = false;  // the address is a faulting instruction, not a return address
std::int32_t exit_code = 0;
bool stopping = false;  // a run-time error stop is under way
// What the exception that stopped the program says of itself, or nullptr.
const char* error_text = nullptr;

// The report is written piece by piece, without the heap: running out of
// the heap is one of the stops it reports.
void report_text(std::string_view t)
{
    put_bytes(report_stream, reinterpret_cast<const unsigned char*>(t.data()), t.size());
}

void report_number(unsigned n)
{
    char digits[10];
    std::size_t i = sizeof digits;
    do {
        digits[--i] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    report_text(std::string_view(digits + i, sizeof digits - i));
}

void report_address(std::uintptr_t a)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    char t[17];
    t[0] = '$';
    for (int i = 16; i >= 1; --i, a >>= 4) t[i] = digits[a & 15];
    report_text(std::string_view(t, sizeof t));
}

void report_line(std::uintptr_t address, const platform::CodePlace& place)
{
    report_text("  ");
    report_address(address);
    if (!place.routine.empty()) {
        report_text("  ");
        report_text(place.routine);
    }
    if (!place.file.empty()) {
        if (!place.routine.empty()) report_text(", ");
        if (place.line > 0) {
            report_text(" line ");
            report_number(static_cast<unsigned>(place.line));
        }
        report_text(" of ");
        report_text(place.file);
    }
    report_text("\r\n");
}

// The back-trace's lines so far, and how many of them may name callers.
struct BackTrace {
    int max_callers;
    int callers = -1;  // the first line is the error address's own
};

// One line for each routine at a call, a routine compiled into its caller
// included: the back-trace ends after the program's main routine, or with
// its last caller allowed.
bool report_call(const platform::Call& call, void* data)
{
    auto& trace = *static_cast<BackTrace*>(data);
    for (std::size_t i = 0; i < call.count; ++i) {
        report_line(call.address, call.places[i]);
        ++trace.callers;
        if (call.places[i].routine == "main" || trace.callers == trace.max_callers) return false;
    }
    return true;
}

// Only a stop writes it: kept out of the exit sequence every run takes.
[[gnu::cold]] void write_report()
{
    // What was held back for the report is its own from here on.
    platform::give_back_report_memory();
    report_text("Runtime error ");
    report_number(error_number);
    report_text(" at ");
    report_address(error_address);
    report_text("\r\n");
    if (error_text != nullptr) {
        report_text(error_text);
        report_text("\r\n");
    }
    BackTrace trace{report_stream.pass_each_write ? 9 : platform::most_callers};
    platform::walk_calls(error_address, error_is_fault, report_call, &trace);
    report_text("\r\n");
}

// The exit sequence up to the end of the process: the report, the rest of
// the output and of the text files written, the console given back.
void finish()
{
    // Failures from here on are the program's last words; they stop nothing.
    failure_code = 0;
    if (error_recorded) write_report();
    pass_on_rest(output_stream);
    pass_on_written_files();
    // Output that could not be written must not end as a success.
    if (failure_code != 0 && exit_code == 0) exit_code = disk_full;
    pass_on_rest(report_stream);
    if (leave_screen_mode != nullptr) leave_screen_mode();
}

[[noreturn]] void exit_sequence()
{
    finish();
    platform::exit_process(exit_code);
}

}  // namespace

void stop_with_error(std::uint16_t n, std::uintptr_t address, bool is_fault)
{
    // A stop raised while the report is being written (a fault in it, say)
    // ends the process without a second report.
    if (stopping) {
        pass_on_rest(output_stream);
        pass_on_written_files();
        pass_on_rest(report_stream);
        platform::exit_process(exit_code);
    }
    stopping = true;
    error_number = n;
    error_address = address;
    error_is_fault = is_fault;
    error_recorded = true;
    exit_code = n;
    exit_sequence();
}

namespace {

[[noreturn]] void stop_at_fault(std::uint16_t n, std::uintptr_t address) { stop_with_error(n, address, true); }

// Runs inside the handler of a signal that ends the process, or of abort:
// the signal may land at any instant of the program's flow, in the middle
// of any operation of the runtime or of the exit sequence, and the process
// then ends by it. It hands on the bytes of the output and of the text
// files written that no write has taken, gives the console back, and
// touches nothing else (see platform::arm_end_signals).
void finish_at_signal()
{
    pass_on_at_signal(output_stream);
    pass_on_written_files_at_signal();
    pass_on_at_signal(report_stream);
    if (leave_screen_mode_at_signal != nullptr) leave_screen_mode_at_signal();
}

std::uintptr_t address_of(auto* routine) { return reinterpret_cast<std::uintptr_t>(routine); }

// An exception that no handler takes, like any other call of std::terminate,
// stops the program with error 217, the number of a stop that no other
// number describes. No handler was found, so the frames of the routine that
// threw are still on the stack, under the library's throw: the error
// address is the return address of the throw in that routine.
[[noreturn]] void stop_at_terminate()
{
    const std::uintptr_t throwing[] = {
        address_of(&abi::__cxa_throw),
        address_of(&abi::__cxa_rethrow),
        address_of(&std::rethrow_exception),
        address_of(&std::terminate),
    };
    std::uintptr_t at = platform::caller_of_outermost(throwing, std::size(throwing));
    if (at == 0) at = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    // The exception is caught again here, and still held by the throw that
    // found no handler when this catch ends, so its text stays.
    if (std::current_exception()) {
        try {
            throw;
        } catch (const std::exception& x) {
            // An empty line would end the report.
            if (*x.what() != '\0') error_text = x.what();
        } catch (...) {
        }
    }
    stop_with_error(processor_fault, at, false);
}

// A return from main, or exit, runs the exit sequence too. The process then
// ends with the code main returned, unless output could not be written.
void finish_at_exit()
{
    finish();
    if (exit_code != 0) platform::exit_process(exit_code);
}

}  // namespace

void start_up()
{
    platform::hold_standard_handles();
    open_standard_streams();
    // Without the stack and the memory set aside for the report, a later
    // stop for exhausted memory or stack could not be reported.
    if (!platform::arm_faults(stop_at_fault) || !platform::set_aside_report_memory()) run_error(heap_overflow);
    platform::arm_end_signals(finish_at_signal);
    std::set_terminate(stop_at_terminate);
    std::atexit(finish_at_exit);
}

bool stop_under_way() { return stopping; }

void start(Mode mode)
{
    if (mode == Mode::screen) enter_screen_mode();
}

void end_program() { exit_sequence(); }

[[gnu::noinline]] void run_error(std::uint16_t n)
{
    stop_with_error(n, reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)), false);
}

void halt_program(std::int32_t n)
{
    exit_code = n;
    exit_sequence();
}

}  // namespace conrt
