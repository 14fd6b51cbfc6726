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
// Text written past the console (a run-time error report, or the shell's
// after the program) starts on the row below every row the program wrote
// on: the console goes there with the cheapest move, or with LF on the
// bottom row, in the program's flow, and with CSI row ; 1 H (CSI bottom ;
// 1 H then LF when they reach the bottom) inside a signal's handler, which
// does not know where the interrupted output left the terminal's cursor.
// When a stop signal stops the program, the cursor goes there and the
// terminal's mode is given back; on continuing in the foreground the mode
// is set again and the window is drawn anew from the cells the console
// keeps, each row with CSI row ; column H, its characters in their colours
// and CSI n X for its blank end, the cursor hidden again if the program had
// hidden it. Whenever the terminal is given back, at a stop and at every way
// out, it gets its own colours back and its cursor shown, when the program
// changed them.
//
// The output of one write operation is collected and goes out in one write
// when screen output puts the cursor at its final position, so every
// operation is on the screen when it returns, in one piece. While output
// is held (a frame), the operations' output is collected on and goes out in
// one write when the hold ends, at a key wait, or at a way out; an ending
// signal's handler hands out the operations collected whole, and one that
// comes while the program's flow writes them waits for that write
// (platform::begin_hand_over).
//
// Writing a cell in the last column leaves the terminal's cursor there with
// its wrap pending: every terminal of the VT line (xterm and the terminals
// after it, tmux, the Linux console, the page's terminal) wraps only when
// the next character comes, so the bottom right cell is written without
// scrolling, and the next output moves the cursor explicitly first.
//
// Following the window's size, the SIGWINCH handler writes a byte to a pipe
// of the console's own and does nothing else; the wait for a key waits on
// that pipe too and asks the terminal for its size (TIOCGWINSZ) in the
// program's flow. The terminal may move or reflow its text when its size
// changes, so where its cursor is is not known after that: the next move is
// CSI row ; column H.
//
// Input is read with the terminal in raw mode (no echo, no line editing, no
// CR to LF); the interrupt key still ends the program.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "code_page.hpp"
#include "platform.hpp"
#include "screen/console.hpp"
#include "terminal/terminal_keys.hpp"

namespace conrt {

namespace {

constexpr std::uint16_t own_attribute = 0x07;

// What the signal handlers read and write, all in one place, and in storage
// that no destructor ever runs on: the exit path gives the terminal back
// after the static objects are destroyed. The handlers may land at any
// instant of the program's flow, so the flow changes the flags and the
// numbers here one store at a time, each whole at every instant.
struct TerminalState {
    termios original_mode;
    termios raw_mode;
    volatile sig_atomic_t console_open;    // screen mode has the console
    volatile sig_atomic_t holds_terminal;  // the terminal is in raw mode
    volatile sig_atomic_t redraw_soon;     // continued: the window is drawn anew
    // What the terminal may show of the program's look: set as soon as a
    // colour or the hiding is collected, cleared only once the bytes that
    // undo it have gone out, since a handler cannot tell how far collected
    // bytes got.
    volatile sig_atomic_t colours_changed;
    volatile sig_atomic_t cursor_hidden;
    // The program's cursor, the window's bottom row, and the lowest row
    // holding anything the program wrote (0: none).
    volatile sig_atomic_t cursor_column;
    volatile sig_atomic_t cursor_row;
    volatile sig_atomic_t bottom;
    volatile sig_atomic_t lowest_written;
    // The output collected for the terminal: bytes [0, whole) are those of
    // whole operations, counted once they are in place. While the flow
    // writes them an ending signal is held (platform::begin_hand_over).
    char out[256 * 1024];
    volatile sig_atomic_t whole;
    // The pipe whose byte tells of a change of the window's size, its ends
    // made before the handler is installed; -1 while the size is not
    // followed.
    int resize_read;
    int resize_write;
};
TerminalState state;

// Runs inside the signal handlers too.
int text_row() { return row_for_text({state.cursor_column, state.cursor_row}, 1, state.lowest_written); }

// Runs inside the signal handlers too. Writes n bytes as far as the
// terminal takes them; a way out has no one to tell of a refusal.
void send(const char* bytes, std::size_t n)
{
    platform::write_all(STDOUT_FILENO, reinterpret_cast<const unsigned char*>(bytes), n);
}

// Runs inside the signal handlers too. Gives the terminal back as the
// program found it: its mode, its colours and its cursor shown, the look in
// one write.
void restore_mode()
{
    tcsetattr(STDIN_FILENO, TCSANOW, &state.original_mode);
    static constexpr char own_colours[] = "\x1b[0m";
    static constexpr char cursor_shown[] = "\x1b[?25h";
    char look[sizeof own_colours + sizeof cursor_shown];
    std::size_t n = 0;
    if (state.colours_changed) {
        std::memcpy(look, own_colours, sizeof own_colours - 1);
        n += sizeof own_colours - 1;
    }
    if (state.cursor_hidden) {
        std::memcpy(look + n, cursor_shown, sizeof cursor_shown - 1);
        n += sizeof cursor_shown - 1;
    }
    send(look, n);
}

// Runs inside the signal handlers only: takes the terminal's cursor to
// where text written past the console starts, wherever the interrupted
// output left it.
void move_below_picture()
{
    const int row = text_row();
    const bool scroll = row > state.bottom;
    char move[24] = "\x1b[";
    char* end = std::to_chars(move + 2, move + sizeof move, scroll ? state.bottom : row).ptr;
    for (char c : {';', '1', 'H'}) *end++ = c;
    if (scroll) *end++ = '\n';
    send(move, static_cast<std::size_t>(end - move));
}

// Runs inside the handlers of the ending signals only: hands the terminal
// the output of whole operations that the flow has collected and not yet
// written. The flow goes on no more, so none of it goes out twice.
void hand_out_collected()
{
    if (state.whole == 0) return;
    std::atomic_signal_fence(std::memory_order_acquire);
    send(state.out, static_cast<std::size_t>(state.whole));
}

// Runs inside the handler of SIGWINCH: one byte to the pipe, which the
// wait for a key takes; a full pipe has a byte waiting already.
void on_window_change(int)
{
    const int saved_errno = errno;
    const char b = 1;
    [[maybe_unused]] ssize_t n = write(state.resize_write, &b, 1);
    errno = saved_errno;
}

// Runs inside the signal handlers only: gives the terminal back, with the
// cursor below the picture, when the program holds it.
void give_back_terminal()
{
    if (!state.holds_terminal) return;
    move_below_picture();
    restore_mode();
    state.holds_terminal = 0;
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
        const Position start = ask_cursor_position();
        place_cursor(start);
        at_ = start;
        state.bottom = window_.bottom;
        // The shell's rows, and the row the shell left text on.
        shell_rows_ = start.column > 1 ? start.row : start.row - 1;
        state.lowest_written = shell_rows_;
        cells_.assign(static_cast<std::size_t>(window_.right * window_.bottom), ' ');
        attributes_.assign(cells_.size(), own_attribute);
    }

    Rect window() const override { return window_; }
    std::uint16_t attribute() const override { return own_attribute; }
    Position cursor() const override { return {state.cursor_column, state.cursor_row}; }

    void set_cursor(Position p) override
    {
        place_cursor(p);
        operation_done();
    }

    void write_cell(Position p, unsigned char character, std::uint16_t attribute) override
    {
        move_to(p);
        use_attribute(attribute);
        char bytes[4];
        put(std::string_view(bytes, put_utf8(bytes, cell_character(character))));
        cells_[cell_index(p)] = character;
        attributes_[cell_index(p)] = static_cast<std::uint8_t>(attribute);
        if (character != ' ' || (attribute & 0xFF) != own_attribute) written_on(p.row);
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
        put("\x1b[" + std::to_string(count) + "X");
        std::fill_n(cells_.begin() + static_cast<std::ptrdiff_t>(cell_index(from)), count, ' ');
        std::fill_n(attributes_.begin() + static_cast<std::ptrdiff_t>(cell_index(from)), count,
                    static_cast<std::uint8_t>(attribute));
        if (from.row <= shell_rows_) shell_rows_ = from.row - 1;
        if ((attribute & 0xFF) != own_attribute) {
            written_on(from.row);
        } else if (from.row == state.lowest_written) {
            // Blanked, the lowest row may hold nothing any more.
            int row = from.row;
            while (row > shell_rows_ && row_is_blank(row)) --row;
            state.lowest_written = row;
        }
    }

    // The only rectangle screen mode scrolls is the window, here the whole
    // screen, which LF on its bottom row scrolls.
    void scroll_up(Rect, std::uint16_t attribute) override
    {
        move_to({wrap_pending_ ? 1 : at_.column, window_.bottom});
        use_attribute(attribute);
        put('\n');
        auto width = static_cast<std::ptrdiff_t>(window_.right);
        std::rotate(cells_.begin(), cells_.begin() + width, cells_.end());
        std::fill(cells_.end() - width, cells_.end(), ' ');
        std::rotate(attributes_.begin(), attributes_.begin() + width, attributes_.end());
        std::fill(attributes_.end() - width, attributes_.end(), static_cast<std::uint8_t>(attribute));
        if (state.lowest_written > 0) state.lowest_written = state.lowest_written - 1;
        if (shell_rows_ > 0) --shell_rows_;
        if ((attribute & 0xFF) != own_attribute) written_on(window_.bottom);
    }

    void show_cursor(bool shown) override
    {
        if (shown == !cursor_hidden_) return;
        cursor_hidden_ = !shown;
        if (cursor_hidden_) state.cursor_hidden = 1;
        put(shown ? "\x1b[?25h" : "\x1b[?25l");
        operation_done();
    }

    void make_way_for_text() override
    {
        const int row = text_row();
        if (row > window_.bottom) {
            scroll_up(window_, own_attribute);
            place_cursor({1, window_.bottom});
        } else {
            place_cursor({1, row});
        }
        use_attribute(own_attribute);
        show_cursor(true);
        flush();
    }

    void flush() override
    {
        if (state.redraw_soon) redraw();
        move_to(cursor());
        send_collected();
    }

    void hold_output(bool held) override
    {
        holding_ = held;
        if (!held) flush();
    }

    void follow_window_size() override
    {
        if (state.resize_read >= 0) return;
        int ends[2];
        if (pipe(ends) != 0) return;
        for (int fd : ends) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
        state.resize_read = ends[0];
        state.resize_write = ends[1];
        struct sigaction sa{};
        sa.sa_handler = on_window_change;
        sa.sa_flags = SA_RESTART;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGWINCH, &sa, nullptr);
        // A change since the start is told as well.
        on_window_change(SIGWINCH);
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
        if (size_changed_) return window_change();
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
        return has_held_back_ || size_changed_ || key_down_arrived(timeout_ms);
    }

private:
    std::size_t cell_index(Position p) const
    {
        return static_cast<std::size_t>((p.row - 1) * window_.right + p.column - 1);
    }

    // Appends bytes to the output collected; a frame larger than the buffer
    // goes out in more than one write.
    void put(std::string_view bytes)
    {
        if (collected_ + bytes.size() > sizeof state.out) send_collected();
        std::memcpy(state.out + collected_, bytes.data(), bytes.size());
        collected_ += bytes.size();
    }
    void put(char c) { put(std::string_view(&c, 1)); }

    // The end of an operation: its output goes out now, or, while output is
    // held, counts as whole for an ending signal's handler.
    void operation_done()
    {
        if (!holding_) {
            flush();
            return;
        }
        std::atomic_signal_fence(std::memory_order_release);
        state.whole = static_cast<sig_atomic_t>(collected_);
    }

    void send_collected()
    {
        if (collected_ == 0) return;
        platform::begin_hand_over();
        send(state.out, collected_);
        collected_ = 0;
        state.whole = 0;
        if (sent_attribute_ == own_attribute) state.colours_changed = 0;
        if (!cursor_hidden_) state.cursor_hidden = 0;
        platform::end_hand_over();
    }

    // Takes the pipe's bytes and asks the terminal for its size. A size
    // other than the window's is a change to tell, even if the size goes
    // back before it is told: the terminal may have dropped cells meanwhile.
    void look_at_size()
    {
        char bytes[64];
        while (read(state.resize_read, bytes, sizeof bytes) > 0) {
        }
        winsize ws{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return;
        new_window_ = {1, 1, ws.ws_col, ws.ws_row};
        if (new_window_.right != window_.right || new_window_.bottom != window_.bottom) size_changed_ = true;
    }

    // The window becomes the terminal's new size: the cells inside both
    // stay, the cursor and the rows written on are taken into it.
    KeyEvent window_change()
    {
        size_changed_ = false;
        const Rect old = window_;
        window_ = new_window_;
        std::vector<unsigned char> cells(static_cast<std::size_t>(window_.right * window_.bottom), ' ');
        std::vector<std::uint8_t> attributes(cells.size(), own_attribute);
        for (int row = 1; row <= std::min(old.bottom, window_.bottom); ++row) {
            for (int column = 1; column <= std::min(old.right, window_.right); ++column) {
                const auto from = static_cast<std::size_t>((row - 1) * old.right + column - 1);
                const std::size_t to = cell_index({column, row});
                cells[to] = cells_[from];
                attributes[to] = attributes_[from];
            }
        }
        cells_.swap(cells);
        attributes_.swap(attributes);
        state.bottom = window_.bottom;
        const Position p = cursor();
        place_cursor({std::min(p.column, window_.right), std::min(p.row, window_.bottom)});
        if (state.lowest_written > window_.bottom) state.lowest_written = window_.bottom;
        shell_rows_ = std::min(shell_rows_, window_.bottom);
        // Nothing is known of where the terminal has put its cursor: no
        // cheap move applies, the next one is explicit.
        at_ = {0, -1};
        wrap_pending_ = true;
        KeyEvent e;
        e.window_changed = true;
        return e;
    }

    static void place_cursor(Position p)
    {
        state.cursor_column = p.column;
        state.cursor_row = p.row;
    }

    static void written_on(int row)
    {
        if (row > state.lowest_written) state.lowest_written = row;
    }

    bool row_is_blank(int row) const
    {
        const std::size_t first = cell_index({1, row});
        for (std::size_t i = first; i < first + static_cast<std::size_t>(window_.right); ++i) {
            if (cells_[i] != ' ' || attributes_[i] != own_attribute) return false;
        }
        return true;
    }

    // The shell has had the terminal: every row is drawn from the kept
    // cells, with explicit moves, as nothing is known of where the shell
    // left the cursor, in the terminal's own colours, which it was given
    // back with. What the output held back is in the kept cells already.
    void redraw()
    {
        state.redraw_soon = 0;
        state.whole = 0;
        collected_ = 0;
        sent_attribute_ = own_attribute;
        state.colours_changed = 0;
        if (cursor_hidden_) put("\x1b[?25l");
        const int width = window_.right;
        for (int row = 1; row <= window_.bottom; ++row) {
            put("\x1b[" + std::to_string(row) + ";1H");
            const std::size_t first = cell_index({1, row});
            const unsigned char* cells = &cells_[first];
            const std::uint8_t* attributes = &attributes_[first];
            // The blank end: blanks in the attribute of the row's last cell.
            int used = width;
            while (used > 0 && cells[used - 1] == ' ' && attributes[used - 1] == attributes[width - 1]) --used;
            for (int i = 0; i < used; ++i) {
                use_attribute(attributes[i]);
                char bytes[4];
                put(std::string_view(bytes, put_utf8(bytes, cell_character(cells[i]))));
            }
            if (used < width) {
                use_attribute(attributes[width - 1]);
                put("\x1b[" + std::to_string(width - used) + "X");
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
            put("\x1b[0m");
        } else {
            bool from_own = sent_attribute_ == own_attribute;
            bool text = from_own || (a & 15) != (sent_attribute_ & 15);
            bool background = from_own || (a >> 4) != (sent_attribute_ >> 4);
            put("\x1b[");
            if (text) put(std::to_string(sgr_colour(a & 15, 30)));
            if (text && background) put(';');
            if (background) put(std::to_string(sgr_colour(a >> 4, 40)));
            put('m');
        }
        sent_attribute_ = a;
        if (a != own_attribute) state.colours_changed = 1;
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
            put('\r');
        } else if (p.column == 1 && p.row == at_.row + 1) {
            put("\r\n");
        } else if (!wrap_pending_ && p.row == at_.row && p.column == at_.column - 1) {
            put('\b');
        } else if (!wrap_pending_ && p.column == at_.column && p.row == at_.row + 1) {
            put('\n');
        } else {
            put("\x1b[" + std::to_string(p.row) + ";" + std::to_string(p.column) + "H");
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

    // True when input arrived within timeout_ms (-1: no limit). With
    // `or_size`, a change of the window's size, one already seen included,
    // ends the wait too, while the size is followed.
    bool wait_input(int timeout_ms, bool or_size = false)
    {
        const bool size_too = or_size && state.resize_read >= 0;
        pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {state.resize_read, POLLIN, 0}};
        const long long deadline = milliseconds_now() + timeout_ms;
        for (;;) {
            if (size_too && size_changed_) return true;
            const int left = timeout_ms < 0 ? -1 : static_cast<int>(std::max(deadline - milliseconds_now(), 0LL));
            const int r = poll(p, size_too ? 2 : 1, left);
            if (r > 0 && size_too && p[1].revents != 0) {
                look_at_size();
                if (p[0].revents == 0) continue;
            }
            if (r >= 0) return r > 0;
            if (errno != EINTR) return false;
            // Continuing after a stop interrupts the wait.
            if (state.redraw_soon) flush();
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
        while (!has_next_ && !size_changed_) {
            if (pending_ == 0) {
                int left = timeout_ms < 0 ? -1 : static_cast<int>(std::max(deadline - milliseconds_now(), 0LL));
                if (!wait_input(left, true)) {
                    if (timeout_ms < 0) hang_up();
                    return false;
                }
                if (size_changed_) break;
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
    // Where the terminal's cursor is after the bytes sent so far. After the
    // last column of a row is written it waits there to wrap on the next
    // character, in a state terminals treat differently, so the next output
    // moves it explicitly first.
    Position at_;
    bool wrap_pending_ = false;
    std::uint16_t sent_attribute_ = own_attribute;
    bool cursor_hidden_ = false;
    // The bytes collected in state.out; while output is held, the
    // operations' output stays there until the hold ends.
    std::size_t collected_ = 0;
    bool holding_ = false;
    // A change of the window's size seen and not yet told, and the size.
    bool size_changed_ = false;
    Rect new_window_;
    // The window's characters and their attributes, row by row, as the
    // console last placed them.
    std::vector<unsigned char> cells_;
    std::vector<std::uint8_t> attributes_;
    // The rows above where the program started, which hold the shell's
    // text as long as the program neither blanks nor scrolls them away.
    int shell_rows_ = 0;

    unsigned char input_[256];
    std::size_t pending_ = 0;
    bool alt_down_ = false;
    KeyEvent held_back_;
    bool has_held_back_ = false;
    KeyEvent next_;
    bool has_next_ = false;
};

// Made when screen mode begins and never destroyed, as the exit path
// flushes it after the static objects are gone.
TerminalConsole* terminal = nullptr;

// Runs inside the stop and continue handlers. A process on a terminal that
// is not its controlling terminal has no job control there, and counts as
// in the foreground.
bool in_foreground()
{
    const pid_t foreground = tcgetpgrp(STDIN_FILENO);
    return foreground == getpgrp() || foreground == -1;
}

// Runs inside the stop and continue handlers: the terminal in raw mode
// again, and the window drawn anew in the program's own flow, where it next
// writes or waits (a wait for a key is interrupted by the signal).
void take_terminal()
{
    if (tcsetattr(STDIN_FILENO, TCSANOW, &state.raw_mode) != 0) return;
    state.holds_terminal = 1;
    state.redraw_soon = 1;
}

// Runs inside the stop and continue handlers: stops the process by
// `signal` as if no handler had caught it. It returns once the process is
// continued, or at once when the system discards the stop, as it does in a
// process group that no job-control shell looks after (a tmux pane's
// command, ssh -t, a setsid child).
void stop_by(int signal)
{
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
    sigprocmask(SIG_BLOCK, &just_this, nullptr);
    sigaction(signal, &own, nullptr);
}

// A stop signal (a stop request, or a read or a change of mode from the
// background) stops the program as it stops any other, but with the
// terminal given back to the shell and the cursor below the picture, where
// the shell writes on. A stop that does not happen, or continuing in the
// foreground, gives the program its terminal back at once; continued in
// the background, it is stopped again by the continue's own handler, which
// runs next (SIGCONT is held back while this one runs).
void on_stop_signal(int signal)
{
    const int saved_errno = errno;
    give_back_terminal();
    stop_by(signal);
    if (state.console_open && !state.holds_terminal && in_foreground()) take_terminal();
    errno = saved_errno;
}

// Continued in the foreground, the program takes the terminal again and
// shows its window as it was. Continued in the background, it stops again
// before it touches the terminal, until the shell brings it to the
// foreground; another continue meanwhile is held back and handled when
// this one returns.
void on_continue(int)
{
    const int saved_errno = errno;
    if (state.console_open && !state.holds_terminal) {
        if (in_foreground()) {
            take_terminal();
        } else {
            stop_by(SIGTTOU);
        }
    }
    errno = saved_errno;
}

// A stop signal the program was started with ignored stays ignored. Each
// handler holds the stop signals and SIGCONT back, so that giving the
// terminal back from the background does not stop the program inside its
// handler, and a continue is handled after the stop it ends.
void catch_stop_signals()
{
    struct sigaction sa{};
    sigemptyset(&sa.sa_mask);
    for (int s : {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT}) sigaddset(&sa.sa_mask, s);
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
    if (tcgetattr(STDIN_FILENO, &state.original_mode) != 0) return nullptr;
    state.resize_read = state.resize_write = -1;
    termios& raw = state.raw_mode;
    raw = state.original_mode;
    raw.c_iflag &= ~(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    raw.c_oflag &= ~OPOST;
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~(ECHO | ICANON | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // Ctrl-Z is a key of the line editor, not a request to suspend.
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return nullptr;
    terminal = new TerminalConsole;
    terminal->open();
    state.holds_terminal = 1;
    state.console_open = 1;
    catch_stop_signals();
    return terminal;
}

void close_console()
{
    state.console_open = 0;
    terminal->flush();
    restore_mode();
    state.holds_terminal = 0;
}

void close_console_at_signal()
{
    state.console_open = 0;
    if (state.holds_terminal) hand_out_collected();
    give_back_terminal();
}

}  // namespace conrt
