// The line editor of screen mode: a read that finds the input buffer empty
// gets one line typed at the cursor, echoed through screen output, with
// Backspace, Esc, Home, Left, Right and End. Erasing and moving back take
// the cursor back over each byte to where its echo found it, going up a row
// where the line wrapped, which byte 8 never does. The line is complete
// with Enter and holds at most 254 characters, so that it fits the input
// buffer with its CR LF. There is no end of input: Ctrl-Z is ignored like other keys
// the editor does not know.

#include <conrt/keys.hpp>
#include <conrt/screen.hpp>

#include "screen/screen_mode.hpp"

namespace conrt {

namespace {

constexpr std::size_t max_line = 254;

void echo(unsigned char b) { screen_write(&b, 1); }

}  // namespace

void edit_line(TextStream& s)
{
    std::size_t pos = 0;
    std::size_t length = 0;
    // Stores a typed byte at the edit position, over what a move back left
    // there.
    auto type = [&](unsigned char b) {
        if (pos < max_line) {
            s.buffer[pos++] = b;
            echo(b);
        }
    };
    for (;;) {
        if (pos > length) length = pos;
        auto key = static_cast<unsigned char>(wait_key());
        switch (key) {
        case 13: {
            static constexpr unsigned char line_end[] = {13, 10};
            screen_write(line_end, sizeof line_end);
            s.buffer[length] = 13;
            s.buffer[length + 1] = 10;
            s.pos = 0;
            s.end = length + 2;
            return;
        }
        case 8:   // Backspace
        case 19:  // Ctrl-S
            if (pos == length && pos > 0) {
                screen_rub_out(s.buffer[pos - 1]);
                length = --pos;
            }
            break;
        case 27:  // Esc
        case 25:  // Ctrl-Y
            for (; pos < length; ++pos) echo(s.buffer[pos]);
            for (; length > 0; --length) screen_rub_out(s.buffer[length - 1]);
            pos = 0;
            break;
        case 26: break;  // Ctrl-Z
        case 0:
            switch (static_cast<unsigned char>(wait_key())) {
            case scan_home:
                for (; pos > 0; --pos) screen_step_back(s.buffer[pos - 1]);
                break;
            case scan_left:
                if (pos > 0) screen_step_back(s.buffer[--pos]);
                break;
            case scan_right:
                if (pos < length) echo(s.buffer[pos++]);
                break;
            case scan_end:
                for (; pos < length; ++pos) echo(s.buffer[pos]);
                break;
            case scan_slash:  // the keypad's "/", an extended key
                type('/');
                break;
            default: break;
            }
            break;
        default: type(key);
        }
    }
}

}  // namespace conrt
