// Screen mode: output placed byte by byte in the console window at a cursor,
// clear_screen, and wait_key with its pending extended codes and Alt-number
// entry. The line editor is in line_editor.cpp, the key translation in
// key_codes.cpp.

#include <conrt/screen.hpp>

#include "program_state.hpp"
#include "screen/screen_mode.hpp"
#include "streams.hpp"

namespace conrt {

namespace {

// nullptr in plain mode.
Console* console = nullptr;
Rect window;
std::uint16_t attribute = 0;

// The code of an extended key whose leading 0 wait_key has returned. The
// code itself may be 0 (a key with no scan code), so a flag tells whether
// one is pending.
bool code_pending = false;
unsigned char pending_code = 0;
// Alt-number entry: the value of the keypad digits typed while Alt is held.
std::uint8_t alt_number = 0;

void pass_to_screen(TextStream& s)
{
    screen_write(s.buffer, s.end);
    s.end = 0;
}

// The run-time error report goes to standard output as plain bytes, at the
// cursor that screen output left, so whatever the console still holds back
// must go out first.
void pass_report(TextStream& s)
{
    console->flush();
    pass_to_terminal(s);
}

bool is_lock_or_modifier(std::uint16_t key_code)
{
    switch (key_code) {
    case key_shift:
    case key_control:
    case key_alt:
    case key_caps_lock:
    case key_num_lock:
    case key_scroll_lock: return true;
    default: return false;
    }
}

// The digit of a keypad key typed for Alt-number entry, or -1. The cursor
// block keys share these scan codes and count too.
int keypad_digit(std::uint8_t scan_code)
{
    switch (scan_code) {
    case scan_home: return 7;
    case scan_up: return 8;
    case scan_page_up: return 9;
    case scan_left: return 4;
    case scan_keypad_5: return 5;
    case scan_right: return 6;
    case scan_end: return 1;
    case scan_down: return 2;
    case scan_page_down: return 3;
    case scan_insert: return 0;
    default: return -1;
    }
}

// Waits for the next key that delivers something.
TranslatedKey next_key()
{
    for (;;) {
        KeyEvent e = console->read_key();
        if (!e.key_down) {
            if (e.key_code == key_alt && alt_number != 0) {
                unsigned char c = alt_number;
                alt_number = 0;
                return {c, false};
            }
            continue;
        }
        if (is_lock_or_modifier(e.key_code)) continue;
        int digit = keypad_digit(e.scan_code);
        if ((e.modifiers & (left_alt | right_alt)) != 0 && digit >= 0) {
            alt_number = static_cast<std::uint8_t>(alt_number * 10 + digit);
            continue;
        }
        return translate_key(e);
    }
}

}  // namespace

void bind_screen(Console& c)
{
    console = &c;
    window = c.window();
    attribute = c.attribute();
    code_pending = false;
    alt_number = 0;

    output_stream.pass_on = pass_to_screen;
    output_stream.pass_each_write = true;
    report_stream.pass_on = pass_report;
    input_stream.refill = edit_line;
    input_stream.pos = input_stream.end = 0;
    input_stream.input_ended = false;
}

void enter_screen_mode()
{
    if (Console* c = open_console()) {
        bind_screen(*c);
        leave_screen_mode = close_console;
    }
}

void screen_write(const unsigned char* data, std::size_t n)
{
    Position p = console->cursor();
    for (std::size_t i = 0; i < n; ++i) {
        switch (data[i]) {
        case 7: break;  // the bell makes no sound
        case 8:
            if (p.column > window.left) --p.column;
            break;
        case 10: ++p.row; break;
        case 13: p.column = window.left; break;
        default:
            console->write_cell(p, data[i], attribute);
            ++p.column;
        }
        if (p.column > window.right) {
            p.column = window.left;
            ++p.row;
        }
        while (p.row > window.bottom) {
            console->scroll_up(window, attribute);
            --p.row;
        }
    }
    console->set_cursor(p);
}

namespace {

// What the cursor goes back over when screen output has just placed b.
enum class Behind {
    nothing,  // a bell, or a cell that has scrolled off the top of the window
    row,      // a line feed
    cell,     // b's own cell, in the row above where the row wrapped
};

// Takes p, the cursor after b, back to where b found it.
Behind back_over(unsigned char b, Position& p)
{
    switch (b) {
    case 7: return Behind::nothing;
    case 10:
        if (p.row > window.top) --p.row;
        return Behind::row;
    default:
        if (p.column > window.left) {
            --p.column;
        } else if (p.row > window.top) {
            p.column = window.right;
            --p.row;
        } else {
            return Behind::nothing;
        }
        return Behind::cell;
    }
}

}  // namespace

void screen_rub_out(unsigned char b)
{
    Position p = console->cursor();
    Behind behind = back_over(b, p);
    if (behind == Behind::nothing) return;
    if (behind == Behind::cell) console->write_cell(p, ' ', attribute);
    console->set_cursor(p);
}

void screen_step_back(unsigned char b)
{
    Position p = console->cursor();
    if (back_over(b, p) != Behind::nothing) console->set_cursor(p);
}

void clear_screen()
{
    if (console == nullptr) return;
    for (int row = window.top; row <= window.bottom; ++row) {
        console->blank({window.left, row}, window.right - window.left + 1, attribute);
    }
    console->set_cursor({window.left, window.top});
}

char wait_key()
{
    if (console == nullptr) return 0;
    if (code_pending) {
        code_pending = false;
        return static_cast<char>(pending_code);
    }
    TranslatedKey k = next_key();
    if (!k.extended) return static_cast<char>(k.code);
    pending_code = k.code;
    code_pending = true;
    return 0;
}

}  // namespace conrt
