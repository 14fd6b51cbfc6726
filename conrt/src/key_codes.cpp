// The codes wait_key delivers for key events. A key without a character, a
// key of the extended keyboard and any key pressed with the left Alt key is
// an extended key: wait_key gives 0 and then its code, which is the key's
// scan code changed by the modifiers held (Alt looked at before Ctrl, Ctrl
// before Shift). A few combinations give an ordinary character instead.

#include "screen_mode.hpp"

namespace conrt {

namespace {

constexpr TranslatedKey extended(int code) { return {static_cast<unsigned char>(code), true}; }
constexpr TranslatedKey ordinary(int code) { return {static_cast<unsigned char>(code), false}; }

bool is_function_key(int scan) { return scan >= 59 && scan <= 68; }  // F1 ... F10

TranslatedKey with_alt(int scan)
{
    if (scan >= 2 && scan <= 13) return extended(scan + 118);  // top row 1 ... =
    if (is_function_key(scan)) return extended(scan + 45);
    switch (scan) {
    case 28: return extended(166);  // Enter
    case 53: return extended(164);  // keypad /
    case 71: case 72: case 73: case 75: case 77:
    case 79: case 80: case 81: case 82: case 83: return extended(scan + 80);
    case 87: return extended(139);  // F11
    case 88: return extended(140);  // F12
    default: return extended(scan);
    }
}

TranslatedKey with_ctrl(int scan)
{
    // The keypad and the cursor block, scan codes 71 ... 83.
    static constexpr unsigned char keypad[13] = {119, 141, 132, 142, 115, 143, 116,
                                                 78,  117, 145, 118, 146, 147};
    if (is_function_key(scan)) return extended(scan + 35);
    if (scan >= 71 && scan <= 83) return extended(keypad[scan - 71]);
    switch (scan) {
    case 15: return extended(148);  // Tab
    case 28: return ordinary(10);   // Enter
    case 53: return extended(149);  // keypad /
    case 55: return extended(150);  // keypad *
    case 87: return extended(137);
    case 88: return extended(138);
    default: return extended(scan);
    }
}

TranslatedKey with_shift(int scan)
{
    if (is_function_key(scan)) return extended(scan + 25);
    switch (scan) {
    case 28: return ordinary(13);
    case 87: return extended(135);
    case 88: return extended(136);
    default: return extended(scan);
    }
}

TranslatedKey unmodified(int scan)
{
    switch (scan) {
    case 28: return ordinary(13);
    case 87: return extended(133);
    case 88: return extended(134);
    default: return extended(scan);
    }
}

TranslatedKey extended_key(int scan, unsigned modifiers)
{
    if ((modifiers & (left_alt | right_alt)) != 0) return with_alt(scan);
    if ((modifiers & ctrl) != 0) return with_ctrl(scan);
    if ((modifiers & shift) != 0) return with_shift(scan);
    return unmodified(scan);
}

}  // namespace

TranslatedKey translate_key(const KeyEvent& e)
{
    if (e.character == 0 || e.enhanced || (e.modifiers & left_alt) != 0) {
        return extended_key(e.scan_code, e.modifiers);
    }
    if (e.character == 9 && (e.modifiers & shift) != 0) return extended(15);
    return ordinary(e.character);
}

}  // namespace conrt
