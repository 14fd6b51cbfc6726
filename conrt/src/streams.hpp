// The runtime's own state shared between its parts: the three text streams,
// the failure code and the input/output check (streams.cpp), and the
// reading rules of text (text_io.cpp).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include <conrt/detail/text_stream.hpp>
#include <conrt/errors.hpp>
#include <conrt/text_io.hpp>

namespace conrt {

using detail::TextStream;

extern TextStream output_stream;
extern TextStream input_stream;
extern TextStream report_stream;

// 0 while no failure is pending.
extern std::uint16_t failure_code;

// Binds the three streams to standard output and input.
void open_standard_streams();

// The input/output check's stop: the pending failure becomes a run-time
// error stop raised at `return_address`, in the program, right after the
// operation that failed. While a KeepFailures lives (keep_failures.hpp) it
// returns instead: the code stays for the program to take, and the place of
// the first failure for the stop at the guard's end.
[[gnu::cold]] void stop_at_failure(const void* return_address);

// How many KeepFailures live, and where the failure they keep arose.
extern int failures_kept;
extern const void* kept_failure_address;

// The frame of every operation: the work, unless a failure is already
// pending, then the input/output check. A failure is reported at the place
// in the program right after the call, which is the return address of the
// operation itself; so each operation is kept out of line
// ([[gnu::noinline]]) and this frame is inlined into it, where
// __builtin_return_address(0) gives the operation's own return address:
//
//     [[gnu::noinline]] void close(RecordFile& f)
//     {
//         operation([&] { ... });
//     }
//
// The address is taken only once a failure is pending: in a web page each
// taking of it costs a stack trace of the JavaScript engine.
template <class Work>
[[gnu::always_inline]] inline auto operation(Work work)
{
    if constexpr (std::is_void_v<decltype(work())>) {
        if (failure_code == 0) work();
        if (failure_code != 0) stop_at_failure(__builtin_return_address(0));
    } else {
        decltype(work()) result{};
        if (failure_code == 0) result = work();
        if (failure_code != 0) stop_at_failure(__builtin_return_address(0));
        return result;
    }
}

inline bool is_open(FileState s) { return s != FileState::not_assigned && s != FileState::closed; }

// True when a file in state s is open; otherwise sets the failure code and
// returns false. A record file is open both ways, so this is all that its
// reads and writes ask.
inline bool usable(FileState s)
{
    if (is_open(s)) return true;
    failure_code = file_not_open;
    return false;
}

// The same for a text stream, which is open one way: true when it is open
// for output (for writable) or for input (for readable); otherwise the
// failure code says which way it is open, or that it is not. Inline, as
// they are part of every write and read.
inline bool writable(const TextStream& s)
{
    if (s.state == FileState::output) return true;
    failure_code = s.state == FileState::input ? file_not_open_for_output : file_not_open;
    return false;
}
inline bool readable(const TextStream& s)
{
    if (s.state == FileState::input) return true;
    failure_code = s.state == FileState::output ? file_not_open_for_input : file_not_open;
    return false;
}

// Appends bytes to an output stream, passing the buffer on each time it
// fills. Inline, as it is part of every write.
inline void put_bytes(TextStream& s, const unsigned char* data, std::size_t n)
{
    while (n > 0 && failure_code == 0) {
        std::size_t room = std::min(n, sizeof s.buffer - s.end);
        std::memcpy(s.buffer + s.end, data, room);
        // The bytes are in place before they count, for pass_on_at_signal.
        std::atomic_signal_fence(std::memory_order_release);
        s.end += room;
        data += room;
        n -= room;
        if (s.end == sizeof s.buffer) s.pass_on(s);
    }
}

// Refills an input stream from its file, pipe or text file, byte for byte.
void refill_from_file(TextStream& s);

// Hands whatever an output stream still holds to its device.
void pass_on_rest(TextStream& s);

// Runs inside the handler of a signal that ends the program, which may
// land at any instant of the program's flow, an operation on s included.
// Hands to a file, pipe or terminal the bytes of s that no write has taken,
// without the heap and leaving the stream's state as it is. The bytes of
// a stream bound to the console window are left: the console places them,
// and the interrupted flow may be in the middle of its work.
void pass_on_at_signal(const TextStream& s);

// The pass-on of an output stream bound to a terminal.
void pass_to_terminal(TextStream& s);

// A text file just opened for output: its bytes pass on when its buffer
// fills, at its close (finish_writing) and at every way out of the program
// (pass_on_written_files, and pass_on_written_files_at_signal in the
// handler of an ending signal), for which it stays in the list of written
// files until finish_writing.
void start_writing(TextStream& s);
// Passes on the rest of a text file open for output and takes it out of
// the list; its handle stays open.
void finish_writing(TextStream& s);
void pass_on_written_files();
void pass_on_written_files_at_signal();

// The reading rules shared by standard input and text files.
LONGINT read_int_from(TextStream& s);
void skip_line_from(TextStream& s);
std::string read_text_line_from(TextStream& s);

}  // namespace conrt
