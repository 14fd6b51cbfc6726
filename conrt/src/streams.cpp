// The three text streams: their buffers' passing on and refilling, their
// binding to standard output and input; the text files open for output,
// whose bytes every way out passes on; and the failure code with the stop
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
int failures_kept = 0;
const void* kept_failure_address = nullptr;

namespace {

// The text files open for output, the last opened first, linked through
// their streams. A plain pointer, which no static destructor ends: the
// exit sequence and the handlers of the ending signals read the list
// (see start_writing).
TextStream* volatile written_files = nullptr;

// A refused or cut-short write of a stream is failure 101, whatever the
// operating system's reason; the first failure pending stays.
void pass_through(TextStream& s, std::uint16_t (*write)(platform::Handle, const unsigned char*, std::size_t))
{
    platform::begin_hand_over();
    std::uint16_t failure = write(s.handle, s.buffer, s.end);
    s.end = 0;
    platform::end_hand_over();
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

// Runs inside the handler of an ending signal (see streams.hpp), which is
// held while a buffer is handed over (platform::begin_hand_over): reads the
// stream's buffer and writes without the heap.
void pass_on_at_signal(const TextStream& s)
{
    if (s.state != FileState::output || s.end == 0) return;
    std::atomic_signal_fence(std::memory_order_acquire);
    if (s.pass_on == pass_to_file) platform::write_all(s.handle, s.buffer, s.end);
    if (s.pass_on == pass_to_terminal) platform::write_terminal(s.handle, s.buffer, s.end);
}

// The handler of an ending signal may walk the list at any instant: a
// stream joins it only when its fields are set, and leaves it, in one
// store, before its handle is closed.
void start_writing(TextStream& s)
{
    s.pos = 0;
    s.end = 0;
    s.pass_each_write = false;
    s.pass_on = pass_to_file;
    s.state = FileState::output;
    s.next_written = written_files;
    std::atomic_signal_fence(std::memory_order_release);
    written_files = &s;
}

void finish_writing(TextStream& s)
{
    pass_on_rest(s);
    TextStream* volatile* link = &written_files;
    while (*link != &s) link = &(*link)->next_written;
    *link = s.next_written;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void pass_on_written_files()
{
    for (TextStream* s = written_files; s != nullptr; s = s->next_written) pass_on_rest(*s);
}

// Runs inside the handler of an ending signal, as pass_on_at_signal.
void pass_on_written_files_at_signal()
{
    for (TextStream* s = written_files; s != nullptr; s = s->next_written) pass_on_at_signal(*s);
}

void stop_at_failure(const void* return_address)
{
    if (failures_kept > 0) {
        if (kept_failure_address == nullptr) kept_failure_address = return_address;
        return;
    }
    std::uint16_t n = failure_code;
    failure_code = 0;
    stop_with_error(n, reinterpret_cast<std::uintptr_t>(return_address), false);
}

}  // namespace conrt
