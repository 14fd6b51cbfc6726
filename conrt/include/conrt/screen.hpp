// The operations of screen mode: the console window, its cursor, its
// colours and its keys. When standard input or standard output is not a
// terminal the program runs in plain mode: clear_screen, placing, colouring
// and the cursor's visibility return at once without touching either stream,
// and no key is ever waiting, so a transcript on a pipe is the program's
// text alone.
#pragma once

#include <conrt/keys.hpp>
#include <conrt/types.hpp>

namespace conrt {

// Whether the program runs in screen mode.
BOOLEAN screen_mode_on();

// Blanks the console window in the text attribute and puts the cursor at
// its top left.
void clear_screen();

// The window's size in cells: the window of start-up, which stays the same
// for the whole run unless the program follows its size; 80 x 25 in plain
// mode.
LONGINT window_width();
LONGINT window_height();

// From now on a change of the window's size is told to the program: the
// next wait_key gives 0 and then window_size_changed (key_waiting and
// key_within hold for it), and from the moment one of them first meets the
// change, window_width and window_height give the new size. The cells
// inside both windows keep what they showed, the others are blank, and the
// cursor is taken into the new window; the program draws its window anew.
// A program that does not call it keeps the window of start-up for the
// whole run. In plain mode it does nothing.
void follow_window_size();

// The extended code, after a 0, that tells a program following the
// window's size that the size changed; no key gives it.
constexpr char window_size_changed = static_cast<char>(0xFF);

// Puts the cursor at a column and row of the window, both counted from 1;
// a place outside the window leaves it where it is.
void move_cursor(LONGINT column, LONGINT row);

// Puts the character c, in the text attribute, into the cell at a column
// and row of the window, the bottom right one included, without scrolling
// and without moving the cursor: the text written next goes on where it
// would have. A place outside the window changes nothing; in plain mode it
// returns at once.
void write_cell(LONGINT column, LONGINT row, char c);
// Where the cursor is in the window; 1 and 1 in plain mode.
LONGINT cursor_column();
LONGINT cursor_row();

// The console's sixteen colours.
enum Colour : BYTE {
    black,
    blue,
    green,
    cyan,
    red,
    magenta,
    brown,
    light_gray,
    dark_gray,
    light_blue,
    light_green,
    light_cyan,
    light_red,
    light_magenta,
    yellow,
    white,
};

// A text attribute: the colour of the text in the low four bits, that of
// its background in the high four.
constexpr BYTE colours(Colour text, Colour background) { return static_cast<BYTE>(background << 4 | text); }

// Every cell written or blanked from now on gets this attribute. The one in
// force at start is the console's own (light gray on black, 0x07, stands
// for a terminal's own colours).
void set_text_attribute(BYTE attribute);
BYTE text_attribute();

// The cursor is shown at start and again at every way out of the program.
void hide_cursor();
void show_cursor();

// Waits for one key press, without echo, and returns its character. A key
// without a character (a cursor or function key, or one pressed with the
// left Alt key) gives 0 first and its extended code at the next call; a
// key pressed alone gives its scan code (keys.hpp). The char is signed:
// compare codes above 127 as static_cast<unsigned char>(wait_key()). In
// plain mode returns 0 at once, every time. The output of a Frame is
// passed on before it waits.
char wait_key();

// Whether wait_key would return at once: a key has been pressed, or the
// extended code of the last one is still to come.
BOOLEAN key_waiting();
// Waits at most `milliseconds` for key_waiting to hold and returns it. In
// plain mode returns false at once. Both pass the output of a Frame on
// first.
BOOLEAN key_within(LONGINT milliseconds);

// While a Frame lives, what screen output, clear_screen, write_cell,
// placing and the cursor's visibility send to the console is held back,
// and reaches it in one piece (one write on a terminal) when the outermost
// Frame ends:
//
//     {
//         Frame frame;
//         ...  // every cell of the picture
//     }        // the whole picture at once
//
// A key wait or a line read inside a Frame passes on what is held before
// it waits, and so does every way out of the program: its end, a run-time
// error stop, and a signal or console request that ends it. In plain mode
// a Frame holds nothing back.
class Frame {
public:
    Frame();
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

private:
    bool holds_;
};

}  // namespace conrt
