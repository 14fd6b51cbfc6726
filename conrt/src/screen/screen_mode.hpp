// What the parts of screen mode share: the console it is bound to, screen
// output, and the translation of key events into key codes.
#pragma once

#include <cstddef>

#include <conrt/detail/text_stream.hpp>

#include "screen/console.hpp"

namespace conrt {

using detail::TextStream;

// Rebinds the output and input streams to the console window and its line
// editor, and clears the key state. The start-up of screen mode; the tests
// bind an in-memory console with it.
void bind_screen(Console& console);

// Places bytes in the window at the console's cursor, as screen output does
// with each batch of the output stream.
void screen_write(const unsigned char* data, std::size_t n);

// Takes the echo of the byte b, the last one screen output placed, off the
// screen: the cursor goes back to where that byte found it, across the wrap
// of a row too, and the cell it was written into becomes blank.
void screen_rub_out(unsigned char b);

// Moves the cursor back over the echo of b as screen_rub_out does, leaving
// the cell as it is.
void screen_step_back(unsigned char b);

// Fills the input stream's buffer with one edited line and its CR LF.
void edit_line(TextStream& s);

// What a key-down event delivers: an ordinary character byte, or an
// extended code that wait_key gives after a leading 0.
struct TranslatedKey {
    unsigned char code;
    bool extended;
};
TranslatedKey translate_key(const KeyEvent& e);

}  // namespace conrt
