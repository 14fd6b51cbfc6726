// The scan codes of the PC keyboard's keys that the runtime tells apart.
// wait_key's extended code of a key pressed without modifiers is its scan
// code; the keypad's digit keys share theirs with the cursor block.
#pragma once

#include <cstdint>

namespace conrt {

enum ScanCode : std::uint8_t {
    scan_esc = 1,
    scan_1 = 2,  // the top row's keys 1 ... 9, 0, -, = follow in order
    scan_equals = 13,
    scan_backspace = 14,
    scan_tab = 15,
    scan_q = 16,  // the row q ... ] follows in order
    scan_enter = 28,
    scan_a = 30,  // the row a ... ` follows in order
    scan_backslash = 43,  // the row \ z ... / follows in order
    scan_slash = 53,      // also the keypad's "/"
    scan_keypad_star = 55,
    scan_space = 57,
    scan_f1 = 59,  // F1 ... F10 follow in order
    scan_f10 = 68,
    scan_home = 71,  // keypad 7
    scan_up = 72,    // keypad 8
    scan_page_up = 73,  // keypad 9
    scan_keypad_minus = 74,
    scan_left = 75,      // keypad 4
    scan_keypad_5 = 76,
    scan_right = 77,     // keypad 6
    scan_keypad_plus = 78,
    scan_end = 79,        // keypad 1
    scan_down = 80,       // keypad 2
    scan_page_down = 81,  // keypad 3
    scan_insert = 82,     // keypad 0
    scan_delete = 83,     // keypad "."
    scan_f11 = 87,
    scan_f12 = 88,
};

}  // namespace conrt
