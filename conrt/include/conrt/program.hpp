// How a program starts and ends: the start-up before its first statement,
// the exit sequence, the run-time error stop and the explicit stop.
#pragma once

#include <cstdint>

#include <conrt/errors.hpp>

namespace conrt {

enum class Mode {
    plain,   // output a byte stream on standard output, input from standard input
    screen,  // output placed in the console window, input through the line editor
};

// The three text streams are open and the fault handlers armed before the
// program's first statement, so a program without start runs in plain mode.
// start(Mode::screen), as the first statement of main, binds output and
// input to the console window; start(Mode::plain) changes nothing.
void start(Mode mode);

// The end of the main block: passes on all buffered output, exit code 0.
// Returning from main (or calling exit) does the same, with the code given
// there; output that could not be written makes it 101.
[[noreturn]] void end_program();

// Stops the program with run-time error n (1 ... 65535, errors.hpp names
// the runtime's own): the report, then the buffered output, then exit code n,
// of which a POSIX parent sees only the low byte (1234 shows as 210).
[[noreturn]] void run_error(std::uint16_t n);

// Stops the program without a report, with exit code n, of which a POSIX
// parent sees only the low byte (1234 shows as 210, 256 as 0, -1 as 255).
[[noreturn]] void halt_program(std::int32_t n);

}  // namespace conrt
