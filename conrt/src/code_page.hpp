// Code page 852, the code page of the programs' texts, and UTF-8, the
// encoding of this platform's terminals.
#pragma once

#include <cstddef>
#include <string>

namespace conrt {

// The character of a code page 852 byte.
char32_t cp852_to_unicode(unsigned char b);

// The character a screen shows for a byte in a cell: the control bytes
// 0 ... 31 and 127 have symbols of their own, since a cell holds no control
// code.
char32_t cell_character(unsigned char b);

// The character a terminal shows for a byte written to it as a stream, where
// bell, backspace, tab, line feed and carriage return act and every other
// byte shows as in a cell, so that no byte written can drive the terminal.
char32_t stream_character(unsigned char b);

// The code page 852 byte of a character, or "?" when the code page lacks it.
unsigned char unicode_to_cp852(char32_t c);

// Puts the UTF-8 of c at out, at most 4 bytes, and returns how many.
std::size_t put_utf8(char* out, char32_t c);
void append_utf8(std::string& out, char32_t c);

// Decodes UTF-8 one byte at a time, for input that may arrive in pieces.
class Utf8Decoder {
public:
    // Takes one byte and hands every character it completes to emit. A
    // malformed sequence gives U+FFFD, and the byte that broke it is read
    // again as the start of a new one.
    template <class Emit>
    void take(unsigned char b, Emit emit)
    {
        if (pending_ > 0) {
            if ((b & 0xC0) == 0x80) {
                value_ = (value_ << 6) | (b & 0x3F);
                if (--pending_ == 0) emit(value_);
                return;
            }
            pending_ = 0;
            emit(char32_t{0xFFFD});
        }
        if (b < 0x80) {
            emit(char32_t{b});
        } else if ((b & 0xE0) == 0xC0) {
            start(b & 0x1F, 1);
        } else if ((b & 0xF0) == 0xE0) {
            start(b & 0x0F, 2);
        } else if ((b & 0xF8) == 0xF0) {
            start(b & 0x07, 3);
        } else {
            emit(char32_t{0xFFFD});
        }
    }

private:
    void start(char32_t bits, int following)
    {
        value_ = bits;
        pending_ = following;
    }

    char32_t value_ = 0;
    int pending_ = 0;
};

}  // namespace conrt
