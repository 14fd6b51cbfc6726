// Screen mode: output placed byte by byte in the console window at a cursor,
// clear_screen, placing, writing a cell, colours and the cursor's
// visibility, frames, following the window's size, and wait_key with its
// pending extended codes and Alt-number entry, which the waits without a
// key (key_waiting, key_within) leave as they find them. The line editor is
// in line_editor.cpp, the key translation in key_codes.cpp.

#include <conrt/screen.hpp>

#include <algorithm>
#include <chrono>

#include "program_state.hpp"
#include "screen/screen_mode.hpp"
#include "streams.hpp"

namespace conrt {

namespace {

// nullptr in plain mode.
Console* console = nullptr;
Rect window;
// The console's own attribute in its low byte; a Windows console keeps
// more of the cell's look above it, which stays as it started.
std::uint16_t attribute = 0x07;

// The code of an extended key whose leading 0 wait_key has returned. The
// code itself may be 0 (a key with no scan code), so a flag tells whether
// one is pending.
bool code_pending = false;
unsigned char pending_code = 0;
// Alt-number entry: the value of the keypad digits typed while Alt is held.
std::uint8_t alt_number = 0;
// A key that delivers something, taken off the console by a wait without a
// key to tell that one is there, for wait_key to return next.
bool key_ready = false;
TranslatedKey ready_key{};
// Frames open now; the console holds its output while there is one.
int frames_open = 0;

void pass_to_screen(TextStream& s)
{
    screen_write(s.buffer, s.end);
    s.end = 0;
}

// The run-time error report goes to standard output as plain bytes, on a
// row of its own below the program's picture, in the console's own colours
// and with the cursor shown, whatever the program had set; whatever the
// console still holds back goes out first. A report longer than the
// stream's buffer goes in more than one piece, each after the one before.
bool report_begun = false;

void pass_report(TextStream& s)
{
    if (!report_begun) console->make_way_for_text();
    report_begun = true;
    pass_to_terminal(s);
}

// The end of screen mode, in the program's flow: the shell writes on below
// the program's picture.
void leave_screen()
{
    console->make_way_for_text();
    close_console();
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

// Whether a key event delivers a key, and which; the keys of Alt-number
// entry deliver theirs when Alt is released.
bool delivers(const KeyEvent& e, TranslatedKey& k)
{
    if (e.window_changed) {
        window = console->window();
        k = {static_cast<unsigned char>(window_size_changed), true};
        return true;
    }
    if (!e.key_down) {
        if (e.key_code != key_alt || alt_number == 0) return false;
        k = {alt_number, false};
        alt_number = 0;
        return true;
    }
    if (is_lock_or_modifier(e.key_code)) return false;
    int digit = keypad_digit(e.scan_code);
    if ((e.modifiers & (left_alt | right_alt)) != 0 && digit >= 0) {
        alt_number = static_cast<std::uint8_t>(alt_number * 10 + digit);
        return false;
    }
    k = translate_key(e);
    return true;
}

// Takes key events until one delivers a key, the ready key, within
// timeout_ms in all (-1: no limit); false when the time passes first.
bool take_key(int timeout_ms)
{
    using namespace std::chrono;
    auto deadline = steady_clock::now() + milliseconds(std::max(timeout_ms, 0));
    while (!key_ready) {
        if (timeout_ms >= 0) {
            auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
            if (!console->key_event_waiting(static_cast<int>(std::max<decltype(left)>(left, 0)))) return false;
        }
        key_ready = delivers(console->read_key(), ready_key);
    }
    return true;
}

}  // namespace

void bind_screen(Console& c)
{
    console = &c;
    window = c.window();
    attribute = c.attribute();
    code_pending = false;
    alt_number = 0;
    key_ready = false;
    report_begun = false;
    frames_open = 0;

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
        leave_screen_mode = leave_screen;
        leave_screen_mode_at_signal = close_console_at_signal;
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
        default: console->write_cell(p, data[i], attribute); ++p.column;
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

BOOLEAN screen_mode_on() { return console != nullptr; }

void clear_screen()
{
    if (console == nullptr) return;
    for (int row = window.top; row <= window.bottom; ++row) {
        console->blank({window.left, row}, window.right - window.left + 1, attribute);
    }
    console->set_cursor({window.left, window.top});
}

LONGINT window_width() { return console == nullptr ? 80 : window.right - window.left + 1; }
LONGINT window_height() { return console == nullptr ? 25 : window.bottom - window.top + 1; }

void move_cursor(LONGINT column, LONGINT row)
{
    if (console == nullptr || column < 1 || row < 1 || column > window_width() || row > window_height()) return;
    console->set_cursor({window.left + column - 1, window.top + row - 1});
}

void write_cell(LONGINT column, LONGINT row, char c)
{
    if (console == nullptr || column < 1 || row < 1 || column > window_width() || row > window_height()) return;
    console->write_cell({window.left + column - 1, window.top + row - 1}, static_cast<unsigned char>(c), attribute);
    // The cursor stays, and the console hands the cell over as it does
    // each operation's output.
    console->set_cursor(console->cursor());
}

void follow_window_size()
{
    if (console != nullptr) console->follow_window_size();
}

Frame::Frame() : holds_(console != nullptr)
{
    if (holds_ && frames_open++ == 0) console->hold_output(true);
}

Frame::~Frame()
{
    if (holds_ && --frames_open == 0) console->hold_output(false);
}

LONGINT cursor_column() { return console == nullptr ? 1 : console->cursor().column - window.left + 1; }
LONGINT cursor_row() { return console == nullptr ? 1 : console->cursor().row - window.top + 1; }

void set_text_attribute(BYTE a) { attribute = static_cast<std::uint16_t>((attribute & 0xFF00) | a); }
BYTE text_attribute() { return static_cast<BYTE>(attribute); }

void hide_cursor()
{
    if (console != nullptr) console->show_cursor(false);
}
void show_cursor()
{
    if (console != nullptr) console->show_cursor(true);
}

char wait_key()
{
    if (console == nullptr) return 0;
    console->flush();
    if (code_pending) {
        code_pending = false;
        return static_cast<char>(pending_code);
    }
    take_key(-1);
    key_ready = false;
    if (!ready_key.extended) return static_cast<char>(ready_key.code);
    pending_code = ready_key.code;
    code_pending = true;
    return 0;
}

BOOLEAN key_waiting() { return key_within(0); }

BOOLEAN key_within(LONGINT milliseconds)
{
    if (console == nullptr) return false;
    console->flush();
    return code_pending || take_key(std::max<LONGINT>(milliseconds, 0));
}

}  // namespace conrt
