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

// Opens the three text streams, arms the fault handlers and, in screen mode,
// binds output and input to the console window. The first statement of main.
void start(Mode mode);

// The end of the main block: passes on all buffered output, exit code 0.
[[noreturn]] void end_program();

// Stops the program with run-time error n (1 ... 65535, errors.hpp names
// the runtime's own): the report, then the buffered output, then exit code n.
[[noreturn]] void run_error(std::uint16_t n);

// Stops the program without a report, with exit code n.
[[noreturn]] void halt_program(std::int32_t n);

}  // namespace conrt
