// Console text output and input: the dialogue of every program goes through
// these operations. Texts are byte strings, written and read unchanged.
//
// Each operation ends with the input/output check: a failure stops the
// program with a run-time error (program.hpp, errors.hpp) instead of
// returning, unless the program keeps it to take (keep_failures.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <conrt/types.hpp>

namespace conrt {

void write_text(std::string_view t);
void write_int(std::int64_t v);
void write_char(char c);
void write_real(double x);
void write_newline();

// Skips white space and reads one integer; 0 at the end of input.
LONGINT read_int();
// Discards the input up to and including the next line end.
void skip_line();
// The bytes up to the next line end, which stays unread.
std::string read_text_line();

// The text write_real writes for x: 22 characters, 23 when rounding carries
// into a new leading digit, or "+Inf", "-Inf", "Nan" padded to 22.
std::string real_text(double x);

// Converts a number text as read_int does: an optional sign, an optional
// base prefix ($ x X 0x 0X for 16, % for 2, & for 8) and digits of the base,
// within 64 bits. False when the text is not a number.
bool number_value(std::string_view text, std::int64_t& value);

}  // namespace conrt
