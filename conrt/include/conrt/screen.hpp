// The two operations of screen mode that only the programs which clear the
// screen use. When standard input or standard output is not a terminal the
// program runs in plain mode, and both return at once without touching
// either stream.
#pragma once

#include <conrt/keys.hpp>

namespace conrt {

// Blanks the console window and puts the cursor at its top left.
void clear_screen();

// Waits for one key press, without echo, and returns its character. A key
// without a character (a cursor or function key, or one pressed with the
// left Alt key) gives 0 first and its extended code at the next call; a
// key pressed alone gives its scan code (keys.hpp).
char wait_key();

}  // namespace conrt
