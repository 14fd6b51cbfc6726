// The console on a POSIX terminal. The window is the whole terminal at its
// size at start; the terminal's own rendition is the text attribute, so no
// colours are ever sent and cells keep the look the terminal started with.
// The screen is not switched to an alternate buffer: what the program wrote
// stays visible after it ends.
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
//   the characters of code page 852 in UTF-8; bytes 0 ... 31 and 127 as the
//   symbols a console shows for them, since a cell holds no control code
// and at the end of a run stopped by a signal, CR LF, so that the shell's
// prompt starts on a row of its own.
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

#include "code_page.hpp"
#include "screen/console.hpp"
#include "platform.hpp"
#include "posix/terminal_keys.hpp"

namespace conrt {

namespace {

termios original_mode;

void restore_mode() { tcsetattr(STDIN_FILENO, TCSANOW, &original_mode); }

// Ctrl-C, a termination request and the terminal hanging up end the
// program as they end any other: the terminal is given back and the signal
// is raised again, now with its default action, so the shell sees the
// program ended by it.
void on_end_signal(int signal)
{
    restore_mode();
    static constexpr char line_end[] = "\r\n";
    ssize_t ignored = ::write(STDOUT_FILENO, line_end, 2);
    (void)ignored;
    raise(signal);  // the handler was reset to the default when it was entered
}

// A signal the program was started with ignored (by nohup, say) stays
// ignored.
void catch_end_signals()
{
    struct sigaction sa{};
    sa.sa_handler = on_end_signal;
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
        struct sigaction old{};
        if (sigaction(s, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) sigaction(s, &sa, nullptr);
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
    }

    Rect window() const override { return window_; }
    std::uint16_t attribute() const override { return 0x07; }
    Position cursor() const override { return cursor_; }

    void set_cursor(Position p) override
    {
        cursor_ = p;
        flush();
    }

    void write_cell(Position p, unsigned char character, std::uint16_t) override
    {
        move_to(p);
        append_utf8(out_, cell_character(character));
        if (at_.column == window_.right) {
            wrap_pending_ = true;
        } else {
            ++at_.column;
        }
    }

    void blank(Position from, int count, std::uint16_t) override
    {
        move_to(from);
        out_ += "\x1b[" + std::to_string(count) + "X";
    }

    // The only rectangle screen mode scrolls is the window, here the whole
    // screen, which LF on its bottom row scrolls.
    void scroll_up(Rect, std::uint16_t) override
    {
        move_to({wrap_pending_ ? 1 : at_.column, window_.bottom});
        out_ += '\n';
    }

    void flush() override
    {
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
        KeyEvent e = next_key_down();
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

private:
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
        }
    }

    bool read_input()
    {
        std::uint16_t failure = 0;
        std::size_t got = platform::read(STDIN_FILENO, input_ + pending_, sizeof input_ - pending_, failure);
        pending_ += got;
        return got > 0;
    }

    KeyEvent next_key_down()
    {
        for (;;) {
            if (pending_ == 0 && !(wait_input(-1) && read_input())) hang_up();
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
            if (d.is_key) return d.event;
        }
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
    std::string out_;

    unsigned char input_[256];
    std::size_t pending_ = 0;
    bool alt_down_ = false;
    KeyEvent held_back_;
    bool has_held_back_ = false;
};

TerminalConsole terminal;

}  // namespace

Console* open_console()
{
    if (!platform::is_terminal(platform::standard_input()) || !platform::is_terminal(platform::standard_output())) {
        return nullptr;
    }
    if (tcgetattr(STDIN_FILENO, &original_mode) != 0) return nullptr;
    termios raw = original_mode;
    raw.c_iflag &= ~(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    raw.c_oflag &= ~OPOST;
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~(ECHO | ICANON | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // Ctrl-Z is a key of the line editor, not a request to suspend.
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    catch_end_signals();
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return nullptr;
    terminal.open();
    return &terminal;
}

void close_console()
{
    terminal.flush();
    restore_mode();
}

}  // namespace conrt
