// What the program's start and end share with screen mode, the heap and
// the streams.
#pragma once

#include <cstdint>

namespace conrt {

// The runtime's start-up: binds the streams to the standard handles, arms
// the faults, the ending signals and the stop at an exception no handler
// takes, and runs the exit sequence at exit. A program's start-up object
// (start_up.cpp) calls it before everything else; a test, fuzz target or
// benchmark that runs a piece of a program as a whole program calls it
// itself, once.
void start_up();

// The run-time error stop with error number n, raised at `address`: a
// return address in the program, or a faulting instruction (is_fault).
[[noreturn]] void stop_with_error(std::uint16_t n, std::uintptr_t address, bool is_fault);

// Binds output and input to the console window; the start-up of screen mode.
void enter_screen_mode();

// Set by screen mode: gives the console back as it was, with the cursor
// where the shell writes on, as the last step before the process ends; in
// the program's flow, and inside the handler of a signal that ends it.
extern void (*leave_screen_mode)();
extern void (*leave_screen_mode_at_signal)();

// True once a run-time error stop has begun: its report is being written.
bool stop_under_way();

}  // namespace conrt
