// What the program's start and end share with screen mode.
#pragma once

namespace conrt {

// Binds output and input to the console window; the start-up of screen mode.
void enter_screen_mode();

// Set by screen mode: gives the console back as it was, as the last step
// before the process ends.
extern void (*leave_screen_mode)();

// True once a run-time error stop has begun: its report is being written.
bool stop_under_way();

}  // namespace conrt
