// The bytes terminals send for keys and the key events they stand for: the
// table that key decoding is held against, by its unit test and by its fuzz
// target.
#pragma once

#include <cstddef>
#include <string>

#include "screen/console.hpp"

namespace testing_support {

struct KeySequence {
    std::string bytes;
    std::size_t length;     // bytes taken
    int character;
    int scan_code;
    unsigned modifiers;
    bool enhanced;
};

constexpr unsigned shift = conrt::shift;
constexpr unsigned ctrl = conrt::ctrl;
constexpr unsigned alt = conrt::left_alt;

inline const KeySequence key_sequences[] = {
    // Characters, control bytes and Alt with them.
    {"a", 1, 'a', 30, 0, false},
    {"A", 1, 'A', 30, shift, false},
    {"1", 1, '1', 2, 0, false},
    {";", 1, ';', 39, 0, false},
    {"?", 1, '?', 53, shift, false},
    {" ", 1, ' ', 57, 0, false},
    {"\r", 1, 13, 28, 0, false},
    {"\t", 1, 9, 15, 0, false},
    {"\x7f", 1, 8, 14, 0, false},                     // Backspace
    {"\x08", 1, 8, 35, ctrl, false},                  // Ctrl+H
    {"\n", 1, 10, 36, ctrl, false},                   // Ctrl+J
    {"\x01", 1, 1, 30, ctrl, false},                  // Ctrl+A
    {"\x13", 1, 19, 31, ctrl, false},                 // Ctrl+S
    {"\x1a", 1, 26, 44, ctrl, false},                 // Ctrl+Z
    {std::string(1, '\0'), 1, 0, 3, ctrl, false},     // Ctrl+Space
    {"\x1b" "a", 2, 'a', 30, alt, false},
    {"\x1b" "1", 2, '1', 2, alt, false},
    {"\x1b\r", 2, 13, 28, alt, false},
    {"\x1b\x1b", 2, 27, 1, alt, false},
    {"\x1b\x1b[A", 4, 0, 72, alt, true},              // Alt+Up, sent as ESC and Up
    // UTF-8 characters arrive as code page 852 bytes.
    {"\xc4\x8d", 2, 0x9F, 0, 0, false},               // c with caron
    {"\xc5\x99", 2, 0xFD, 0, 0, false},               // r with caron
    {"\xe2\x82\xac", 3, '?', 0, 0, false},            // the euro sign is not in the code page
    {"\x1b\xc3\xa1", 3, 0xA0, 0, alt, false},
    {"\x1b\xc3\xa9", 3, 0x82, 0, alt, false},         // Alt with e acute: no scan code
    {"\xc0\x80", 2, 0, 0, 0, false},                 // code 0 in two bytes: no key of the keyboard
    // Cursor keys: CSI and SS3 forms, with modifiers.
    {"\x1b[A", 3, 0, 72, 0, true},
    {"\x1b[B", 3, 0, 80, 0, true},
    {"\x1b[C", 3, 0, 77, 0, true},
    {"\x1b[D", 3, 0, 75, 0, true},
    {"\x1bOA", 3, 0, 72, 0, true},
    {"\x1bOD", 3, 0, 75, 0, true},
    {"\x1b[1;2A", 6, 0, 72, shift, true},
    {"\x1b[1;3D", 6, 0, 75, alt, true},
    {"\x1b[1;5C", 6, 0, 77, ctrl, true},
    {"\x1b[1;8B", 6, 0, 80, shift | alt | ctrl, true},
    {"\x1b[1;9A", 6, 0, 72, alt, true},               // Meta is taken as Alt
    {"\x1b[E", 3, 0, 76, 0, false},                   // keypad 5
    // Home and End in all their forms.
    {"\x1b[H", 3, 0, 71, 0, true},
    {"\x1bOH", 3, 0, 71, 0, true},
    {"\x1b[1~", 4, 0, 71, 0, true},
    {"\x1b[7~", 4, 0, 71, 0, true},
    {"\x1b[1;5H", 6, 0, 71, ctrl, true},
    {"\x1b[F", 3, 0, 79, 0, true},
    {"\x1bOF", 3, 0, 79, 0, true},
    {"\x1b[4~", 4, 0, 79, 0, true},
    {"\x1b[8~", 4, 0, 79, 0, true},
    // Insert, Delete, Page Up, Page Down.
    {"\x1b[2~", 4, 0, 82, 0, true},
    {"\x1b[3~", 4, 0, 83, 0, true},
    {"\x1b[3;5~", 6, 0, 83, ctrl, true},
    {"\x1b[5~", 4, 0, 73, 0, true},
    {"\x1b[6~", 4, 0, 81, 0, true},
    // Function keys.
    {"\x1bOP", 3, 0, 59, 0, false},
    {"\x1bOS", 3, 0, 62, 0, false},
    {"\x1b[11~", 5, 0, 59, 0, false},
    {"\x1b[14~", 5, 0, 62, 0, false},
    {"\x1b[[A", 4, 0, 59, 0, false},                  // Linux console
    {"\x1b[[E", 4, 0, 63, 0, false},
    {"\x1b[1;2P", 6, 0, 59, shift, false},
    {"\x1b[1;5S", 6, 0, 62, ctrl, false},
    {"\x1b[15~", 5, 0, 63, 0, false},
    {"\x1b[17~", 5, 0, 64, 0, false},
    {"\x1b[21~", 5, 0, 68, 0, false},
    {"\x1b[21;3~", 7, 0, 68, alt, false},
    {"\x1b[23~", 5, 0, 87, 0, false},
    {"\x1b[24;2~", 7, 0, 88, shift, false},
    // Tab with Shift, the keypad in application mode, other keys with
    // modifiers.
    {"\x1b[Z", 3, 9, 15, shift, false},
    {"\x1bOM", 3, 13, 28, 0, true},
    {"\x1bOo", 3, '/', 53, 0, true},
    {"\x1bOj", 3, '*', 55, 0, false},
    {"\x1bOp", 3, '0', 82, 0, false},
    {"\x1bOy", 3, '9', 73, 0, false},
    {"\x1b[13;5u", 7, 10, 28, ctrl, false},           // Ctrl+Enter
    {"\x1b[27;5;13~", 10, 10, 28, ctrl, false},
    {"\x1b[97;5u", 7, 1, 30, ctrl, false},            // Ctrl+A
    {"\x1b[9;2u", 6, 9, 15, shift, false},            // Shift+Tab
    {"\x1b[345;3u", 8, 0xFD, 0, alt, false},          // Alt with r with caron
};

}  // namespace testing_support
