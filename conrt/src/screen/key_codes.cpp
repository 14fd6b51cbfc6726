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

bool is_function_key(int scan) { return scan >= scan_f1 && scan <= scan_f10; }

TranslatedKey with_alt(int scan)
{
    if (scan >= scan_1 && scan <= scan_equals) return extended(scan + 118);
    if (is_function_key(scan)) return extended(scan + 45);
    switch (scan) {
    // clang-format off
    case scan_enter: return extended(166);
    case scan_slash: return extended(164);
    case scan_home: case scan_up: case scan_page_up: case scan_left: case scan_right:
    case scan_end: case scan_down: case scan_page_down: case scan_insert: case scan_delete:
        return extended(scan + 80);
    // clang-format on
    case scan_f11: return extended(139);
    case scan_f12: return extended(140);
    default: return extended(scan);
    }
}

TranslatedKey with_ctrl(int scan)
{
    // The keypad and the cursor block, scan_home ... scan_delete.
    static constexpr unsigned char keypad[13] = {119, 141, 132, 142, 115, 143, 116, 78, 117, 145, 118, 146, 147};
    if (is_function_key(scan)) return extended(scan + 35);
    if (scan >= scan_home && scan <= scan_delete) return extended(keypad[scan - scan_home]);
    switch (scan) {
    case scan_tab: return extended(148);
    case scan_enter: return ordinary(10);
    case scan_slash: return extended(149);
    case scan_keypad_star: return extended(150);
    case scan_f11: return extended(137);
    case scan_f12: return extended(138);
    default: return extended(scan);
    }
}

TranslatedKey with_shift(int scan)
{
    if (is_function_key(scan)) return extended(scan + 25);
    switch (scan) {
    case scan_enter: return ordinary(13);
    case scan_f11: return extended(135);
    case scan_f12: return extended(136);
    default: return extended(scan);
    }
}

TranslatedKey unmodified(int scan)
{
    switch (scan) {
    case scan_enter: return ordinary(13);
    case scan_f11: return extended(133);
    case scan_f12: return extended(134);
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
    if (e.character == 9 && (e.modifiers & shift) != 0) return extended(scan_tab);
    return ordinary(e.character);
}

}  // namespace conrt
