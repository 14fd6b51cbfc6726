// Start-up and the three ways a program ends: the end of its main block,
// halt_program, and the run-time error stop, all through one exit sequence.

#include <conrt/program.hpp>

#include "platform.hpp"
#include "program_state.hpp"
#include "streams.hpp"

namespace conrt {

void (*leave_screen_mode)() = nullptr;

namespace {

// The error state of the process.
std::uint16_t error_number = 0;
std::uintptr_t error_address = 0;
bool error_recorded = false;
bool error_is_fault = false;  // the address is a faulting instruction, not a return address
std::int32_t exit_code = 0;

void report_text(std::string_view t)
{
    put_bytes(report_stream, reinterpret_cast<const unsigned char*>(t.data()), t.size());
}

std::string hex16(std::uintptr_t a)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string t(16, '0');
    for (int i = 15; i >= 0; --i, a >>= 4) t[static_cast<std::size_t>(i)] = digits[a & 15];
    return t;
}

void report_line(std::uintptr_t address, const platform::CodePlace& place, void*)
{
    std::string line = "  $" + hex16(address);
    if (!place.routine.empty()) line += "  " + place.routine;
    if (!place.file.empty()) {
        if (!place.routine.empty()) line += ", ";
        if (place.line > 0) line += " line " + std::to_string(place.line);
        line += " of " + place.file;
    }
    line += "\r\n";
    report_text(line);
}

void write_report()
{
    report_text("Runtime error " + std::to_string(error_number) + " at $" + hex16(error_address) + "\r\n");
    const int max_callers = report_stream.pass_each_write ? 9 : 257;
    platform::walk_calls(error_address, error_is_fault, max_callers, report_line, nullptr);
    report_text("\r\n");
}

[[noreturn]] void exit_sequence()
{
    // Failures from here on are the program's last words; they stop nothing.
    failure_code = 0;
    if (error_recorded) write_report();
    pass_on_rest(output_stream);
    // Output that could not be written must not end as a success.
    if (failure_code != 0 && exit_code == 0) exit_code = 101;
    pass_on_rest(report_stream);
    if (leave_screen_mode != nullptr) leave_screen_mode();
    platform::exit_process(exit_code);
}

[[noreturn]] void stop_with_error(std::uint16_t n, std::uintptr_t address, bool is_fault)
{
    // A stop raised while the report is being written (the heap exhausted
    // for its text, say) ends the process without a second report.
    static bool stopping = false;
    if (stopping) {
        pass_on_rest(output_stream);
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

[[noreturn]] void stop_at_fault(std::uint16_t n, std::uintptr_t address)
{
    stop_with_error(n, address, true);
}

}  // namespace

void start(Mode mode)
{
    platform::hold_standard_handles();
    open_standard_streams();
    platform::arm_faults(stop_at_fault);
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

void check_io(const void* return_address)
{
    if (failure_code == 0) return;
    std::uint16_t n = failure_code;
    failure_code = 0;
    stop_with_error(n, reinterpret_cast<std::uintptr_t>(return_address), false);
}

}  // namespace conrt
