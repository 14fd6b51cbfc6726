// The console beneath screen mode: a window of character cells, a cursor, a
// text attribute and a keyboard that reports key events. Screen output
// (screen.cpp), the key translation (key_codes.cpp) and the line editor
// (line_editor.cpp) reach the console only through this interface, so they
// run unchanged on every implementation: a terminal
// (terminal/console_terminal.cpp), the Win32 console window
// (windows/console_windows.cpp), and an in-memory console in the tests.
#pragma once

#include <cstdint>

namespace conrt {

// Columns and rows are 1-based, in the console's screen buffer.
struct Position {
    int column = 1;
    int row = 1;
    bool operator==(const Position&) const = default;
};

struct Rect {
    int left = 1;
    int top = 1;
    int right = 1;
    int bottom = 1;
};

// Bits of KeyEvent::modifiers: the keys held while the event happened.
enum Modifier : unsigned {
    shift = 1,
    ctrl = 2,
    left_alt = 4,
    right_alt = 8,
};

// Key codes of the keys that screen mode tells apart by their code rather
// than by their scan code, numbered as the PC keyboard's virtual keys.
enum KeyCode : std::uint16_t {
    key_shift = 0x10,
    key_control = 0x11,
    key_alt = 0x12,
    key_caps_lock = 0x14,
    key_num_lock = 0x90,
    key_scroll_lock = 0x91,
};

struct KeyEvent {
    bool key_down = true;
    // The key's character as a code page 852 byte; 0 when it yields none
    // (cursor keys, function keys, modifier keys).
    unsigned char character = 0;
    std::uint8_t scan_code = 0;  // the PC keyboard's scan code (ScanCode)
    std::uint16_t key_code = 0;  // the virtual key code
    unsigned modifiers = 0;      // Modifier bits
    // A key of the extended keyboard: the cursor block between the main
    // keys and the keypad, and the keypad's Enter and "/".
    bool enhanced = false;
    // Not a key: the window's size changed, window() gives the new one and
    // the console's cells follow it (follow_window_size).
    bool window_changed = false;
};

class Console {
public:
    // The visible window; it stays the same for the whole run, unless the
    // program follows the window's size.
    virtual Rect window() const = 0;
    // The text attribute in force when the program started.
    virtual std::uint16_t attribute() const = 0;

    virtual Position cursor() const = 0;
    virtual void set_cursor(Position p) = 0;

    // Puts a character into a cell of the window, the bottom right one
    // included, without scrolling; the cursor does not move.
    virtual void write_cell(Position p, unsigned char character, std::uint16_t attribute) = 0;
    // Blanks `count` cells of one row, starting at `from`; the cursor does
    // not move.
    virtual void blank(Position from, int count, std::uint16_t attribute) = 0;
    // Moves the rows of r up by one: its top row is lost and its bottom row
    // is blanked.
    virtual void scroll_up(Rect r, std::uint16_t attribute) = 0;

    // Hands over every output the console still holds back, so that what is
    // written to standard output next appears after it.
    virtual void flush() = 0;

    // While output is held, what each operation would hand over at its end
    // is kept, and goes out in one piece at flush, at a key wait, at every
    // way out of the program, or when the hold ends. Holding keeps a
    // frame's cells from being seen half drawn, and costs one write for all.
    virtual void hold_output(bool held) = 0;

    // From now on a change of the window's size arrives from read_key as an
    // event with window_changed: window() is the new window from then on,
    // the cells inside both keep what they held, the others are blank, and
    // the cursor is taken into the new window. Without this call the window
    // of start-up stays, whatever the console's own size does.
    virtual void follow_window_size() = 0;

    // Shows or hides the cursor; it is shown at start.
    virtual void show_cursor(bool shown) = 0;

    // Makes way for text written past the console, a run-time error report
    // or what the shell writes after the program: the cursor shown, at the
    // start of a row below every row the program wrote on (where the
    // cursor already starts one, it stays; below the window, the window
    // scrolls up by one row), and text from there on in the console's own
    // colours. The rows above where the program started count as written.
    virtual void make_way_for_text() = 0;

    // Waits for the next key event, key down or key up, or a change of the
    // window's size; hands over what is held first.
    virtual KeyEvent read_key() = 0;
    // Whether read_key would return at once, after waiting at most
    // timeout_ms (0: not at all) for an event to arrive; hands over what is
    // held first.
    virtual bool key_event_waiting(int timeout_ms) = 0;

protected:
    ~Console() = default;
};

// The row where make_way_for_text puts text written past the console: the
// cursor's, when it starts a row below every row written on (the lowest
// being `lowest_written`, 0 for none), else the row below them; the
// window's bottom + 1 stands for the row that scrolling the window makes.
// Runs inside the signal handlers too.
inline int row_for_text(Position cursor, int left, int lowest_written)
{
    return cursor.column == left && cursor.row > lowest_written ? cursor.row : lowest_written + 1;
}

// The platform's console in screen mode, or nullptr when standard input or
// standard output is not a console.
Console* open_console();

// Gives the console back in the state open_console found it in, its
// colours and its cursor's visibility too.
void close_console();

// Runs inside the handler of a signal that ends the program, at any instant
// of the program's flow, a console operation included: makes way for the
// shell's text as make_way_for_text does and gives the console back as
// close_console does, touching nothing that the interrupted operation may
// be changing.
void close_console_at_signal();

}  // namespace conrt
