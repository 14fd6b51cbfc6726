// The three text streams: their buffers' passing on and refilling, their
// binding to standard output and input, and the failure code with the stop
// of the input/output check.

#include "streams.hpp"

#include <atomic>

#include "platform.hpp"
#include "program_state.hpp"

namespace conrt {

TextStream output_stream;
TextStream input_stream;
TextStream report_stream;
std::uint16_t failure_code = 0;

namespace {

// A refused or cut-short write of a stream is failure 101, whatever the
// operating system's reason; the first failure pending stays.
void pass_through(TextStream& s, std::uint16_t (*write)(platform::Handle, const unsigned char*, std::size_t))
{
    s.passing_on = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::uint16_t failure = write(s.handle, s.buffer, s.end);
    s.end = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    s.passing_on = 0;
    if (failure != 0 && failure_code == 0) failure_code = disk_full;
}

void pass_to_file(TextStream& s) { pass_through(s, platform::write_all); }

void refill_from_terminal(TextStream& s)
{
    s.pos = 0;
    s.end = platform::read_terminal(s.handle, s.buffer, sizeof s.buffer, failure_code);
}

void open_output(TextStream& s, bool on_terminal)
{
    s.state = FileState::output;
    s.handle = platform::standard_output();
    s.pass_each_write = on_terminal;
    s.pass_on = on_terminal ? pass_to_terminal : pass_to_file;
}

}  // namespace

void open_standard_streams()
{
    // Output and report share standard output: the system is asked once.
    const bool output_on_terminal = platform::is_terminal(platform::standard_output());
    open_output(output_stream, output_on_terminal);
    open_output(report_stream, output_on_terminal);
    input_stream.state = FileState::input;
    input_stream.handle = platform::standard_input();
    input_stream.refill = platform::is_terminal(input_stream.handle) ? refill_from_terminal : refill_from_file;
}

void refill_from_file(TextStream& s)
{
    s.pos = 0;
    s.end = platform::read(s.handle, s.buffer, sizeof s.buffer, failure_code);
}

void pass_to_terminal(TextStream& s) { pass_through(s, platform::write_terminal); }

void pass_on_rest(TextStream& s)
{
    if (s.state == FileState::output && s.end > 0) s.pass_on(s);
}

// Runs inside the handler of an ending signal (see streams.hpp): reads the
// stream's mark and its buffer, and writes without the heap.
void pass_on_at_signal(const TextStream& s)
{
    if (s.passing_on || s.state != FileState::output || s.end == 0) return;
    std::atomic_signal_fence(std::memory_order_acquire);
    if (s.pass_on == pass_to_file) platform::write_all(s.handle, s.buffer, s.end);
    if (s.pass_on == pass_to_terminal) platform::write_terminal(s.handle, s.buffer, s.end);
}

void stop_at_failure(const void* return_address)
{
    std::uint16_t n = failure_code;
    failure_code = 0;
    stop_with_error(n, reinterpret_cast<std::uintptr_t>(return_address), false);
}

}  // namespace conrt
