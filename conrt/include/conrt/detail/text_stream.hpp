// The state of a file variable, and the text stream a text file holds by
// value. The stream is the runtime's own: a program only passes its text
// file to the operations of files.hpp.
#pragma once

#include <cstddef>
#include <cstdint>

namespace conrt {

enum class FileState { not_assigned, closed, input, output, input_output };

namespace detail {

// A text stream: the program's output, its input, the report stream of the
// run-time error report, or a text file being read or written. Its device
// is reached through the two hooks, so screen mode can rebind output and
// input to the console window without the text operations knowing.
struct TextStream {
    FileState state = FileState::closed;
    std::intptr_t handle = -1;
    // Output: bytes [0, end) wait to be passed on. Input: bytes [pos, end)
    // are still unread.
    unsigned char buffer[256]{};
    std::size_t pos = 0;
    std::size_t end = 0;
    // A terminal shows every write at once; a file or pipe gets full buffers.
    bool pass_each_write = false;
    // Output: hands bytes [0, end) to the device and empties the buffer.
    void (*pass_on)(TextStream&) = nullptr;
    // Input: refills the buffer (pos = 0); end = 0 means the end of input.
    void (*refill)(TextStream&) = nullptr;
    // Input: the end was met; it is not read again, so a terminal is not
    // asked for more.
    bool input_ended = false;
    // A text file open for output: the next in the runtime's list of them,
    // whose bytes every way out of the program passes on.
    TextStream* volatile next_written = nullptr;
};

}  // namespace detail

}  // namespace conrt
