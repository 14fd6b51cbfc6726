// Runs a piece of a program in a child process as a whole program runs,
// to see what it prints and how it ends: a failure stops the process.
#pragma once

#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include "run_program.hpp"
#endif

namespace testing_support {

// Starts the runtime in this process as a program's start-up does, once
// however often it is called: the streams bound to the standard handles,
// the faults and the ending signals armed, so that a stop ends the process
// with its number and report. The tests' processes are no programs and
// start it only where a test runs a program's pieces as the program does.
void start_as_program();

struct ChildResult {
    int exit_code = -1;  // -1 when ended by a signal
    std::string output;  // standard output, byte for byte
};

#ifdef _WIN32
// Runs `body` in a child process between start(Mode::plain) and
// end_program(), in the current directory, with standard output captured.
// The child is the test program run anew as a death test: `body` must do
// the same in it as in the test.
ChildResult run_as_program(const std::function<void()>& body);
#else
// Runs `body` in a child process between start(Mode::plain) and
// end_program(), in the current directory and under `limits`, with standard
// output captured.
ChildResult run_as_program(const std::function<void()>& body, const std::vector<Limit>& limits = {});
#endif

}  // namespace testing_support
