// The codes wait_key delivers for key events. A key without a character, a
// key of the extended keyboard and any key pressed with the left Alt key is
// an extended key: wait_key gives 0 and then its code, which is the key's
// scan code changed by the modifiers held (Alt looked at before Ctrl, Ctrl
// before Shift). A few combinations give an ordinary character instead.

#include <conrt/keys.hpp>

#include "screen/screen_mode.hpp"

namespace conrt {

namespace {

constexpr TranslatedKey extended(int code) { return {static_cast<unsigned char>(code), true}; }
constexpr TranslatedKey ordinary(int code) { return {static_cast<unsigned char>(code), false}; }

// The codes of an extended key by the modifiers held. A key not listed
// gives its own scan code whatever is held.
struct KeyCodes {
    std::uint8_t scan_code;
    TranslatedKey plain, shift, ctrl, alt;
};
constexpr KeyCodes key_codes[] = {
    // clang-format off
    {2, extended(2), extended(2), extended(2), extended(120)},        // top row 1
    {3, extended(3), extended(3), extended(3), extended(121)},        // top row 2
    {4, extended(4), extended(4), extended(4), extended(122)},        // top row 3
    {5, extended(5), extended(5), extended(5), extended(123)},        // top row 4
    {6, extended(6), extended(6), extended(6), extended(124)},        // top row 5
    {7, extended(7), extended(7), extended(7), extended(125)},        // top row 6
    {8, extended(8), extended(8), extended(8), extended(126)},        // top row 7
    {9, extended(9), extended(9), extended(9), extended(127)},        // top row 8
    {10, extended(10), extended(10), extended(10), extended(128)},    // top row 9
    {11, extended(11), extended(11), extended(11), extended(129)},    // top row 0
    {12, extended(12), extended(12), extended(12), extended(130)},    // top row -
    {13, extended(13), extended(13), extended(13), extended(131)},    // top row =
    {15, extended(15), extended(15), extended(148), extended(15)},    // Tab
    {28, ordinary(13), ordinary(13), ordinary(10), extended(166)},    // Enter
    {53, extended(53), extended(53), extended(149), extended(164)},   // keypad /
    {55, extended(55), extended(55), extended(150), extended(55)},    // keypad *
    {59, extended(59), extended(84), extended(94), extended(104)},    // F1
    {60, extended(60), extended(85), extended(95), extended(105)},    // F2
    {61, extended(61), extended(86), extended(96), extended(106)},    // F3
    {62, extended(62), extended(87), extended(97), extended(107)},    // F4
    {63, extended(63), extended(88), extended(98), extended(108)},    // F5
    {64, extended(64), extended(89), extended(99), extended(109)},    // F6
    {65, extended(65), extended(90), extended(100), extended(110)},   // F7
    {66, extended(66), extended(91), extended(101), extended(111)},   // F8
    {67, extended(67), extended(92), extended(102), extended(112)},   // F9
    {68, extended(68), extended(93), extended(103), extended(113)},   // F10
    {71, extended(71), extended(71), extended(119), extended(151)},   // Home, keypad 7
    {72, extended(72), extended(72), extended(141), extended(152)},   // Up, keypad 8
    {73, extended(73), extended(73), extended(132), extended(153)},   // Page Up, keypad 9
    {74, extended(74), extended(74), extended(142), extended(74)},    // keypad -
    {75, extended(75), extended(75), extended(115), extended(155)},   // Left, keypad 4
    {76, extended(76), extended(76), extended(143), extended(76)},    // keypad 5
    {77, extended(77), extended(77), extended(116), extended(157)},   // Right, keypad 6
    {78, extended(78), extended(78), extended(78), extended(78)},     // keypad +
    {79, extended(79), extended(79), extended(117), extended(159)},   // End, keypad 1
    {80, extended(80), extended(80), extended(145), extended(160)},   // Down, keypad 2
    {81, extended(81), extended(81), extended(118), extended(161)},   // Page Down, keypad 3
    {82, extended(82), extended(82), extended(146), extended(162)},   // Insert, keypad 0
    {83, extended(83), extended(83), extended(147), extended(163)},   // Delete, keypad .
    {87, extended(133), extended(135), extended(137), extended(139)}, // F11
    {88, extended(134), extended(136), extended(138), extended(140)}, // F12
    // clang-format on
};

TranslatedKey extended_key(int scan, unsigned modifiers)
{
    for (const KeyCodes& k : key_codes) {
        if (k.scan_code != scan) continue;
        if ((modifiers & (left_alt | right_alt)) != 0) return k.alt;
        if ((modifiers & ctrl) != 0) return k.ctrl;
        if ((modifiers & shift) != 0) return k.shift;
        return k.plain;
    }
    return extended(scan);
}

}  // namespace

TranslatedKey translate_key(const KeyEvent& e)
{
    if (e.character == 0 || e.enhanced || (e.modifiers & left_alt) != 0) {
        return extended_key(e.scan_code, e.modifiers);
    }
    if (e.character == 9 && (e.modifiers & shift) != 0) return extended(scan_tab);
    return ordinary(e.character);
}

}  // namespace conrt
