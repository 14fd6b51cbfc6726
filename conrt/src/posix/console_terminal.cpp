// The console on a POSIX terminal. The window is the whole terminal at its
// size at start; the terminal's own rendition stands for the console's own
// attribute (light gray on black), and any other attribute is sent as its
// colours when a cell is written or blanked in it. The screen is not
// switched to an alternate buffer: what the program wrote stays visible
// after it ends.
//
// Every sequence sent to the terminal:
//   CSI 6 n        asks for the cursor position, once at start; the answer
//                  CSI row ; column R is taken from the input
//   CSI row ; column H
//                  moves the cursor
//   CR             moves the cursor to the start of its row
//   LF             moves it one row down; on the bottom row it scrolls the
//                  screen up by one row, the new bottom row blank
//   BS             moves it one column left
//   CSI n X        blanks n cells from the cursor on, which stays in place
//   CSI 0 m        the terminal's own colours, for the attribute 0x07
//   CSI f ; b m    the colours of any other attribute, text and background
//                  (f is 30 ... 37 or 90 ... 97, b 40 ... 47 or 100 ... 107,
//                  the bright ones for the upper eight colours); only the
//                  one that changes when the other stays
//   CSI ? 25 l     hides the cursor
//   CSI ? 25 h     shows it
//   the characters of code page 852 in UTF-8; bytes 0 ... 31 and 127 as the
//   symbols a console shows for them, since a cell holds no control code
// When a stop signal stops the program, the cursor goes below the window
// (CSI row ; column H to its bottom row, then LF) and the terminal's mode is
// given back; on continuing the mode is set again and the window is drawn
// anew from the cells the console keeps, each row with CSI row ; column H,
// its characters in their colours and CSI n X for its blank end, the cursor
// hidden again if the program had hidden it. Whenever the terminal is given
// back, at a stop and at every way out, it gets its own colours back and its
// cursor shown, when the program changed them.
//
// The output of one write operation is collected and goes out in one write
// when screen output puts the cursor at its final position, so every
// operation is on the screen when it returns, in one piece.
//
// Input is read with the terminal in raw mode (no echo, no line editing, no
// CR to LF); the interrupt key still ends the program.

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "code_page.hpp"
#include "platform.hpp"
#include "posix/terminal_keys.hpp"
#include "screen/console.hpp"

namespace conrt {

namespace {

termios original_mode;
termios raw_mode;

// What the program has changed of the terminal's look, for restore_mode,
// which the signal handlers run too.
volatile sig_atomic_t colours_changed = 0;
volatile sig_atomic_t cursor_hidden = 0;

// Gives the terminal back as the program found it: its mode, its colours
// and its cursor shown, all in one write.
void restore_mode()
{
    tcsetattr(STDIN_FILENO, TCSANOW, &original_mode);
    static constexpr char own_colours[] = "\x1b[0m";
    static constexpr char cursor_shown[] = "\x1b[?25h";
    char look[sizeof own_colours + sizeof cursor_shown];
    std::size_t n = 0;
    if (colours_changed) {
        std::memcpy(look, own_colours, sizeof own_colours - 1);
        n += sizeof own_colours - 1;
    }
    if (cursor_hidden) {
        std::memcpy(look + n, cursor_shown, sizeof cursor_shown - 1);
        n += sizeof cursor_shown - 1;
    }
    if (n > 0) {
        ssize_t ignored = ::write(STDOUT_FILENO, look, n);
        (void)ignored;
    }
}

long long milliseconds_now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

constexpr int escape_wait_ms = 50;        // the rest of a sequence follows its ESC within this
constexpr int position_answer_ms = 500;   // the longest wait for the cursor position at start

class TerminalConsole final : public Console {
public:
    void open()
    {
        winsize ws{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
            window_ = {1, 1, ws.ws_col, ws.ws_row};
        }
        cursor_ = ask_cursor_position();
        at_ = cursor_;
        cells_.assign(static_cast<std::size_t>(window_.right * window_.bottom), ' ');
        attributes_.assign(cells_.size(), own_attribute);
        below_window_ = "\x1b[" + std::to_string(window_.bottom) + ";1H\n";
    }

    // The bytes that take the cursor below the window, for the stop signal's
    // handler, which may only write them.
    const std::string& below_window() const { return below_window_; }

    // Draws the window anew at the end of the next operation, or at once if
    // the program waits for a key.
    void redraw_soon() { redraw_soon_ = 1; }

    Rect window() const override { return window_; }
    std::uint16_t attribute() const override { return own_attribute; }
    Position cursor() const override { return cursor_; }

    void set_cursor(Position p) override
    {
        cursor_ = p;
        flush();
    }

    void write_cell(Position p, unsigned char character, std::uint16_t attribute) override
    {
        move_to(p);
        use_attribute(attribute);
        append_utf8(out_, cell_character(character));
        cells_[cell_index(p)] = character;
        attributes_[cell_index(p)] = static_cast<std::uint8_t>(attribute);
        if (at_.column == window_.right) {
            wrap_pending_ = true;
        } else {
            ++at_.column;
        }
    }

    void blank(Position from, int count, std::uint16_t attribute) override
    {
        move_to(from);
        use_attribute(attribute);
        out_ += "\x1b[" + std::to_string(count) + "X";
        std::fill_n(cells_.begin() + static_cast<std::ptrdiff_t>(cell_index(from)), count, ' ');
        std::fill_n(attributes_.begin() + static_cast<std::ptrdiff_t>(cell_index(from)), count,
                    static_cast<std::uint8_t>(attribute));
    }

    // The only rectangle screen mode scrolls is the window, here the whole
    // screen, which LF on its bottom row scrolls.
    void scroll_up(Rect, std::uint16_t attribute) override
    {
        move_to({wrap_pending_ ? 1 : at_.column, window_.bottom});
        use_attribute(attribute);
        out_ += '\n';
        auto width = static_cast<std::ptrdiff_t>(window_.right);
        std::rotate(cells_.begin(), cells_.begin() + width, cells_.end());
        std::fill(cells_.end() - width, cells_.end(), ' ');
        std::rotate(attributes_.begin(), attributes_.begin() + width, attributes_.end());
        std::fill(attributes_.end() - width, attributes_.end(), static_cast<std::uint8_t>(attribute));
    }

    void show_cursor(bool shown) override
    {
        if (shown == !cursor_hidden) return;
        out_ += shown ? "\x1b[?25h" : "\x1b[?25l";
        cursor_hidden = !shown;
        flush();
    }

    void flush() override
    {
        if (redraw_soon_) redraw();
        move_to(cursor_);
        if (!out_.empty()) {
            platform::write_all(STDOUT_FILENO, reinterpret_cast<const unsigned char*>(out_.data()), out_.size());
            out_.clear();
        }
    }

    // The terminal reports no key releases. Alt-number entry needs the
    // release of Alt, so it is reported when the first key without Alt
    // follows keys with it.
    KeyEvent read_key() override
    {
        flush();
        if (has_held_back_) {
            has_held_back_ = false;
            return held_back_;
        }
        key_down_arrived(-1);
        KeyEvent e = next_;
        has_next_ = false;
        bool alt = (e.modifiers & left_alt) != 0;
        if (alt_down_ && !alt) {
            alt_down_ = false;
            held_back_ = e;
            has_held_back_ = true;
            KeyEvent release;
            release.key_down = false;
            release.key_code = key_alt;
            return release;
        }
        alt_down_ = alt;
        return e;
    }

    bool key_event_waiting(int timeout_ms) override
    {
        flush();
        return has_held_back_ || key_down_arrived(timeout_ms);
    }

private:
    std::size_t cell_index(Position p) const
    {
        return static_cast<std::size_t>((p.row - 1) * window_.right + p.column - 1);
    }

    // The shell has had the terminal: every row is drawn from the kept
    // cells, with explicit moves, as nothing is known of where the shell
    // left the cursor, in the terminal's own colours, which it was given
    // back with. What the output held back is in the kept cells already.
    void redraw()
    {
        redraw_soon_ = 0;
        out_.clear();
        sent_attribute_ = own_attribute;
        colours_changed = 0;
        if (cursor_hidden) out_ += "\x1b[?25l";
        const int width = window_.right;
        for (int row = 1; row <= window_.bottom; ++row) {
            out_ += "\x1b[" + std::to_string(row) + ";1H";
            const std::size_t first = cell_index({1, row});
            const unsigned char* cells = &cells_[first];
            const std::uint8_t* attributes = &attributes_[first];
            // The blank end: blanks in the attribute of the row's last cell.
            int used = width;
            while (used > 0 && cells[used - 1] == ' ' && attributes[used - 1] == attributes[width - 1]) --used;
            for (int i = 0; i < used; ++i) {
                use_attribute(attributes[i]);
                append_utf8(out_, cell_character(cells[i]));
            }
            if (used < width) {
                use_attribute(attributes[width - 1]);
                out_ += "\x1b[" + std::to_string(width - used) + "X";
            }
            at_ = {std::min(used + 1, width), row};
            wrap_pending_ = used == width;
        }
    }

    // Appends the sequence that gives the cells written next the colours of
    // attribute a, unless the terminal has them already.
    void use_attribute(std::uint16_t a)
    {
        a &= 0xFF;
        if (a == sent_attribute_) return;
        if (a == own_attribute) {
            out_ += "\x1b[0m";
        } else {
            bool from_own = sent_attribute_ == own_attribute;
            bool text = from_own || (a & 15) != (sent_attribute_ & 15);
            bool background = from_own || (a >> 4) != (sent_attribute_ >> 4);
            out_ += "\x1b[";
            if (text) out_ += std::to_string(sgr_colour(a & 15, 30));
            if (text && background) out_ += ';';
            if (background) out_ += std::to_string(sgr_colour(a >> 4, 40));
            out_ += 'm';
        }
        sent_attribute_ = a;
        colours_changed = a != own_attribute;
    }

    // The SGR number of a console colour: base + 0 ... 7 for the lower
    // eight, base + 60 ... 67 for the bright ones. The console numbers the
    // colours with blue in bit 0, the terminal with red in it.
    static int sgr_colour(int colour, int base)
    {
        static constexpr int terminal_order[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        return base + (colour >= 8 ? 60 : 0) + terminal_order[colour & 7];
    }

    // Appends the cheapest bytes that take the terminal's cursor to p.
    void move_to(Position p)
    {
        if (p == at_ && !wrap_pending_) return;
        if (p.column == 1 && p.row == at_.row) {
            out_ += '\r';
        } else if (p.column == 1 && p.row == at_.row + 1) {
            out_ += "\r\n";
        } else if (!wrap_pending_ && p.row == at_.row && p.column == at_.column - 1) {
            out_ += '\b';
        } else if (!wrap_pending_ && p.column == at_.column && p.row == at_.row + 1) {
            out_ += '\n';
        } else {
            out_ += "\x1b[" + std::to_string(p.row) + ";" + std::to_string(p.column) + "H";
        }
        at_ = p;
        wrap_pending_ = false;
    }

    // The cursor where the program starts, from the terminal's answer, in
    // the window whatever the answer says; keys typed before the answer
    // stay to be read.
    Position ask_cursor_position()
    {
        static constexpr unsigned char question[] = "\x1b[6n";
        platform::write_all(STDOUT_FILENO, question, sizeof question - 1);
        long long deadline = milliseconds_now() + position_answer_ms;
        for (;;) {
            for (std::size_t i = 0; i + 1 < pending_; ++i) {
                int row = 0, column = 0;
                std::size_t length = position_answer(i, row, column);
                if (length > 0) {
                    std::memmove(input_ + i, input_ + i + length, pending_ - i - length);
                    pending_ -= length;
                    return {std::min(column, window_.right), std::min(row, window_.bottom)};
                }
            }
            long long left = deadline - milliseconds_now();
            if (left <= 0 || !wait_input(static_cast<int>(left)) || !read_input()) return {1, 1};
        }
    }

    // The length of an answer CSI row ; column R at input_[i], or 0.
    std::size_t position_answer(std::size_t i, int& row, int& column) const
    {
        if (input_[i] != 27 || input_[i + 1] != '[') return 0;
        int* number = &row;
        for (std::size_t j = i + 2; j < pending_; ++j) {
            unsigned char b = input_[j];
            if (b >= '0' && b <= '9') {
                // Far beyond any window, where clamping takes it anyway.
                if (*number < 100000) *number = *number * 10 + (b - '0');
            } else if (b == ';' && number == &row) {
                number = &column;
            } else if (b == 'R' && number == &column && row > 0 && column > 0) {
                return j + 1 - i;
            } else {
                return 0;
            }
        }
        return 0;
    }

    // True when input arrived within timeout_ms (-1: no limit).
    bool wait_input(int timeout_ms)
    {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        for (;;) {
            int r = poll(&p, 1, timeout_ms);
            if (r >= 0) return r > 0;
            if (errno != EINTR) return false;
            // Continuing after a stop interrupts the wait.
            if (redraw_soon_) flush();
        }
    }

    bool read_input()
    {
        std::uint16_t failure = 0;
        std::size_t got = platform::read(STDIN_FILENO, input_ + pending_, sizeof input_ - pending_, failure);
        pending_ += got;
        return got > 0;
    }

    // Decodes the next key press into next_, waiting at most timeout_ms for
    // it (-1: no limit); false when none came in that time.
    bool key_down_arrived(int timeout_ms)
    {
        long long deadline = milliseconds_now() + timeout_ms;
        while (!has_next_) {
            if (pending_ == 0) {
                int left = timeout_ms < 0 ? -1 : static_cast<int>(std::max(deadline - milliseconds_now(), 0LL));
                if (!wait_input(left)) {
                    if (timeout_ms < 0) hang_up();
                    return false;
                }
                if (!read_input()) hang_up();
            }
            DecodedKey d = decode_key(input_, pending_, pending_ < sizeof input_);
            if (d.length == 0) {
                // An unfinished sequence: its rest follows at once, or it
                // is taken as it is (a lone Esc is the Esc key).
                if (wait_input(escape_wait_ms)) {
                    if (!read_input()) hang_up();
                    continue;
                }
                d = decode_key(input_, pending_, false);
            }
            std::memmove(input_, input_ + d.length, pending_ - d.length);
            pending_ -= d.length;
            if (d.is_key) {
                next_ = d.event;
                has_next_ = true;
            }
        }
        return true;
    }

    // Reading fails only when the terminal is gone: the program ends as
    // when the terminal hangs up.
    [[noreturn]] void hang_up()
    {
        raise(SIGHUP);
        platform::exit_process(128 + SIGHUP);
    }

    Rect window_{1, 1, 80, 24};
    Position cursor_;
    // Where the terminal's cursor is after the bytes sent so far. After the
    // last column of a row is written it waits there to wrap on the next
    // character, in a state terminals treat differently, so the next output
    // moves it explicitly first.
    Position at_;
    bool wrap_pending_ = false;
    static constexpr std::uint16_t own_attribute = 0x07;
    std::uint16_t sent_attribute_ = own_attribute;
    std::string out_;
    // The window's characters and their attributes, row by row, as the
    // console last placed them.
    std::vector<unsigned char> cells_;
    std::vector<std::uint8_t> attributes_;
    std::string below_window_;
    volatile sig_atomic_t redraw_soon_ = 0;

    unsigned char input_[256];
    std::size_t pending_ = 0;
    bool alt_down_ = false;
    KeyEvent held_back_;
    bool has_held_back_ = false;
    KeyEvent next_;
    bool has_next_ = false;
};

TerminalConsole terminal;

volatile sig_atomic_t console_open = 0;    // screen mode has the console
volatile sig_atomic_t holds_terminal = 0;  // the terminal is in raw mode

// A stop signal (a stop request, or a read or a change of mode from the
// background) stops the program as it stops any other, but with the
// terminal given back to the shell, and the cursor below the window where
// the shell writes on. Continuing comes back here.
void on_stop_signal(int signal)
{
    if (holds_terminal) {
        const std::string& below = terminal.below_window();
        ssize_t ignored = ::write(STDOUT_FILENO, below.data(), below.size());
        (void)ignored;
        restore_mode();
        holds_terminal = 0;
    }
    struct sigaction stop{};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction own{};
    sigaction(signal, &stop, &own);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    raise(signal);
    sigaction(signal, &own, nullptr);
}

// Continued in the foreground, the program takes the terminal again and
// shows its window as it was; in the background it leaves the terminal to
// the shell until it is brought to the foreground.
void on_continue(int)
{
    if (!console_open || tcgetpgrp(STDIN_FILENO) != getpgrp()) return;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw_mode) != 0) return;
    holds_terminal = 1;
    terminal.redraw_soon();
}

// A stop signal the program was started with ignored stays ignored. Each
// handler holds the stop signals back, so that giving the terminal back
// from the background does not stop the program inside its handler.
void catch_stop_signals()
{
    struct sigaction sa{};
    sigemptyset(&sa.sa_mask);
    for (int s : {SIGTSTP, SIGTTIN, SIGTTOU}) sigaddset(&sa.sa_mask, s);
    for (int s : {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT}) {
        sa.sa_handler = s == SIGCONT ? on_continue : on_stop_signal;
        struct sigaction old{};
        if (sigaction(s, &sa, &old) == 0 && old.sa_handler == SIG_IGN) sigaction(s, &old, nullptr);
    }
}

}  // namespace

Console* open_console()
{
    if (!platform::is_terminal(platform::standard_input()) || !platform::is_terminal(platform::standard_output())) {
        return nullptr;
    }
    if (tcgetattr(STDIN_FILENO, &original_mode) != 0) return nullptr;
    raw_mode = original_mode;
    raw_mode.c_iflag &= ~(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    raw_mode.c_oflag &= ~OPOST;
    raw_mode.c_cflag |= CS8;
    raw_mode.c_lflag &= ~(ECHO | ICANON | IEXTEN);
    raw_mode.c_cc[VMIN] = 1;
    raw_mode.c_cc[VTIME] = 0;
    // Ctrl-Z is a key of the line editor, not a request to suspend.
    raw_mode.c_cc[VSUSP] = _POSIX_VDISABLE;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw_mode) != 0) return nullptr;
    terminal.open();
    holds_terminal = 1;
    console_open = 1;
    catch_stop_signals();
    return &terminal;
}

void close_console()
{
    console_open = 0;
    terminal.flush();
    restore_mode();
}

}  // namespace conrt
