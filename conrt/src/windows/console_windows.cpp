// The console on Windows: the console window of the Win32 console, reached
// through its screen buffer and its input queue. The window and the text
// attribute come from the screen buffer's information at start; cells are
// written with their attribute straight into the buffer, so the console's
// own processing of control bytes never applies to them. Key events come
// from the input queue with the input modes switched off (no line input, no
// echo), and Ctrl-C still ends the program. The cursor's visibility is
// the console's, given back as it was at every way out.
//
// The cells of one write operation that follow one another along a row go
// into the buffer together, in one call, when screen output puts the cursor
// at its final position: every operation is in the window when it returns,
// at the cost of two calls rather than one per character. While output is
// held (a frame), the cells written and blanked go into a copy of the
// window, read from the buffer when the hold begins, and the rectangle of
// them that changed goes into the buffer in one call, with the cursor
// placed after it, when the hold ends, at a key wait or at a way out. A
// console's end request hands that rectangle out itself; one that comes
// while the program's thread writes it waits for that write
// (platform::begin_hand_over).
//
// Following the window's size, the input queue reports buffer size events
// too; one that finds the visible window at another size than the
// program's is the change, whose window is the console's visible window
// then. The cells are the buffer's own, so they follow by themselves.

#include <windows.h>

#include <algorithm>
#include <vector>

#include "code_page.hpp"
#include "platform.hpp"
#include "screen/console.hpp"

namespace conrt {

namespace {

HANDLE output = INVALID_HANDLE_VALUE;
HANDLE input = INVALID_HANDLE_VALUE;
DWORD original_input_mode = 0;
CONSOLE_CURSOR_INFO original_cursor{};

COORD coord_of(Position p) { return COORD{static_cast<SHORT>(p.column - 1), static_cast<SHORT>(p.row - 1)}; }

// Gives the console back as the program found it: its input mode and its
// cursor.
void restore_input_mode()
{
    SetConsoleMode(input, original_input_mode);
    SetConsoleCursorInfo(output, &original_cursor);
}

unsigned modifiers_of(DWORD state)
{
    unsigned m = 0;
    if (state & SHIFT_PRESSED) m |= shift;
    if (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) m |= ctrl;
    if (state & LEFT_ALT_PRESSED) m |= left_alt;
    if (state & RIGHT_ALT_PRESSED) m |= right_alt;
    return m;
}

class WindowsConsole final : public Console {
public:
    explicit WindowsConsole(const CONSOLE_SCREEN_BUFFER_INFO& info)
        : window_{info.srWindow.Left + 1, info.srWindow.Top + 1, info.srWindow.Right + 1, info.srWindow.Bottom + 1},
          attribute_(info.wAttributes),
          // The shell's rows, and the row the shell left text on.
          lowest_written_(info.dwCursorPosition.Y + (info.dwCursorPosition.X + 1 > window_.left ? 1 : 0))
    {
    }

    Rect window() const override { return window_; }
    std::uint16_t attribute() const override { return attribute_; }

    // Asked each time, since the run-time error report moves it by writing;
    // in a frame, the one the frame puts in place.
    Position cursor() const override
    {
        if (cursor_held_) return held_cursor_;
        CONSOLE_SCREEN_BUFFER_INFO info;
        if (!GetConsoleScreenBufferInfo(output, &info)) return {window_.left, window_.top};
        return {info.dwCursorPosition.X + 1, info.dwCursorPosition.Y + 1};
    }

    // The cursor goes first: once the text is there, so is the cursor after it.
    void set_cursor(Position p) override
    {
        if (holding_) {
            held_cursor_ = p;
            cursor_held_ = true;
            return;
        }
        SetConsoleCursorPosition(output, coord_of(p));
        flush();
    }

    void write_cell(Position p, unsigned char character, std::uint16_t attribute) override
    {
        if (character != ' ' || attribute != attribute_) written_on(p.row);
        if (holding_) {
            CHAR_INFO& cell = frame_cell(p);
            cell.Char.UnicodeChar = static_cast<WCHAR>(cp852_to_unicode(character));
            cell.Attributes = attribute;
            return;
        }
        if (run_length_ > 0 &&
            (p.row != run_start_.row || p.column != run_start_.column + run_length_ || run_length_ == max_run)) {
            flush();
        }
        if (run_length_ == 0) run_start_ = p;
        CHAR_INFO& cell = run_[run_length_++];
        cell.Char.UnicodeChar = static_cast<WCHAR>(cp852_to_unicode(character));
        cell.Attributes = attribute;
    }

    void blank(Position from, int count, std::uint16_t attribute) override
    {
        if (holding_) {
            for (int i = 0; i < count; ++i) {
                CHAR_INFO& cell = frame_cell({from.column + i, from.row});
                cell.Char.UnicodeChar = L' ';
                cell.Attributes = attribute;
            }
        } else {
            flush();
            DWORD done = 0;
            FillConsoleOutputCharacterW(output, L' ', static_cast<DWORD>(count), coord_of(from), &done);
            FillConsoleOutputAttribute(output, attribute, static_cast<DWORD>(count), coord_of(from), &done);
        }
        if (attribute != attribute_) {
            written_on(from.row);
        } else if (from.row == lowest_written_) {
            // Blanked, the lowest row may hold nothing any more.
            while (lowest_written_ >= window_.top && row_is_blank(lowest_written_)) --lowest_written_;
        }
    }

    // In a frame the cells held go into the buffer first, and the copy is
    // read again after the scroll.
    void scroll_up(Rect r, std::uint16_t attribute) override
    {
        flush();
        // The rows below the top move to the top; the clip keeps the move
        // inside r, and the row they leave is filled with blanks.
        SMALL_RECT rows{static_cast<SHORT>(r.left - 1), static_cast<SHORT>(r.top), static_cast<SHORT>(r.right - 1),
                        static_cast<SHORT>(r.bottom - 1)};
        SMALL_RECT clip{static_cast<SHORT>(r.left - 1), static_cast<SHORT>(r.top - 1), static_cast<SHORT>(r.right - 1),
                        static_cast<SHORT>(r.bottom - 1)};
        CHAR_INFO fill;
        fill.Char.UnicodeChar = L' ';
        fill.Attributes = attribute;
        ScrollConsoleScreenBufferW(output, &rows, &clip,
                                   COORD{static_cast<SHORT>(r.left - 1), static_cast<SHORT>(r.top - 1)}, &fill);
        if (lowest_written_ >= r.top) --lowest_written_;
        if (attribute != attribute_) written_on(r.bottom);
        if (holding_) read_frame();
    }

    void flush() override
    {
        if (holding_) {
            write_frame();
            if (cursor_held_) SetConsoleCursorPosition(output, coord_of(held_cursor_));
            cursor_held_ = false;
            return;
        }
        if (run_length_ == 0) return;
        COORD at = coord_of(run_start_);
        SMALL_RECT region{at.X, at.Y, static_cast<SHORT>(at.X + run_length_ - 1), at.Y};
        WriteConsoleOutputW(output, run_, COORD{static_cast<SHORT>(run_length_), 1}, COORD{0, 0}, &region);
        run_length_ = 0;
    }

    void hold_output(bool held) override
    {
        if (held == holding_) return;
        if (held) {
            flush();
            read_frame();
            holding_ = true;
        } else {
            flush();
            holding_ = false;
        }
    }

    void follow_window_size() override
    {
        if (following_) return;
        DWORD mode = 0;
        if (GetConsoleMode(input, &mode) && SetConsoleMode(input, mode | ENABLE_WINDOW_INPUT)) following_ = true;
    }

    // Runs on the thread of a console's end request, the program's own
    // stopped wherever it was but in a hand-over: the cells of a frame not
    // yet written go out, and the cursor to its place.
    void hand_out_frame()
    {
        if (!holding_) return;
        write_frame();
        if (cursor_held_) SetConsoleCursorPosition(output, coord_of(held_cursor_));
    }

    void show_cursor(bool shown) override
    {
        if (!holding_) flush();
        CONSOLE_CURSOR_INFO info = original_cursor;
        info.bVisible = shown;
        SetConsoleCursorInfo(output, &info);
    }

    // Text written to the console takes the attribute the program started
    // with, which screen mode never changes: only the cursor needs care.
    void make_way_for_text() override
    {
        flush();
        move_below_picture();
        show_cursor(true);
    }

    // Runs on the way out of a signal or of a console's end request too, at
    // any instant of the program's flow: the cells being collected are
    // left, and the cursor goes where text written past the console starts
    // with the console's own calls. Where that is the next row, or below the
    // window, the console's own line end takes it there, scrolling as the
    // console scrolls for the text that follows.
    void move_below_picture() const
    {
        const Position p = cursor();
        const int row = row_for_text(p, window_.left, lowest_written_);
        if (row == p.row && p.column == window_.left) return;
        if (row == p.row + 1 || row > window_.bottom) {
            if (row != p.row + 1) SetConsoleCursorPosition(output, coord_of({window_.left, window_.bottom}));
            DWORD written = 0;
            WriteConsoleW(output, L"\r\n", 2, &written, nullptr);
        } else {
            SetConsoleCursorPosition(output, coord_of({window_.left, row}));
        }
    }

    // Events other than keys are taken off the queue here, as read_key
    // would pass over them. Should the queue be gone, read_key finds out.
    bool key_event_waiting(int timeout_ms) override
    {
        flush();
        if (repeats_ > 0 || size_changed_) return true;
        DWORD start = GetTickCount();
        for (;;) {
            INPUT_RECORD record;
            DWORD got = 0;
            if (!PeekConsoleInputW(input, &record, 1, &got)) return true;
            if (got == 1) {
                if (record.EventType == KEY_EVENT) return true;
                ReadConsoleInputW(input, &record, 1, &got);
                if (record.EventType == WINDOW_BUFFER_SIZE_EVENT && look_at_size()) return true;
                continue;
            }
            DWORD passed = GetTickCount() - start;
            if (passed >= static_cast<DWORD>(timeout_ms)) return false;
            if (WaitForSingleObject(input, static_cast<DWORD>(timeout_ms) - passed) != WAIT_OBJECT_0) return false;
        }
    }

    KeyEvent read_key() override
    {
        flush();
        for (;;) {
            if (size_changed_) return window_change();
            if (repeats_ > 0) {
                --repeats_;
                return repeated_;
            }
            INPUT_RECORD record;
            DWORD got = 0;
            if (!ReadConsoleInputW(input, &record, 1, &got)) {
                // The console is gone: the program ends as when its window closes.
                restore_input_mode();
                ExitProcess(STATUS_CONTROL_C_EXIT);
            }
            if (got == 1 && record.EventType == WINDOW_BUFFER_SIZE_EVENT) look_at_size();
            if (got == 0 || record.EventType != KEY_EVENT) continue;
            const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
            KeyEvent e;
            e.key_down = k.bKeyDown != 0;
            e.character = k.uChar.UnicodeChar == 0 ? 0 : unicode_to_cp852(k.uChar.UnicodeChar);
            e.scan_code = static_cast<std::uint8_t>(k.wVirtualScanCode);
            e.key_code = k.wVirtualKeyCode;
            e.modifiers = modifiers_of(k.dwControlKeyState);
            e.enhanced = (k.dwControlKeyState & ENHANCED_KEY) != 0;
            // A key held down arrives once with its count of repeats.
            if (e.key_down && k.wRepeatCount > 1) {
                repeated_ = e;
                repeats_ = k.wRepeatCount - 1;
            }
            return e;
        }
    }

private:
    static constexpr int max_run = 256;

    // A buffer size event: whether the visible window now differs from the
    // program's, which is then the change to tell.
    bool look_at_size()
    {
        if (!following_) return false;
        CONSOLE_SCREEN_BUFFER_INFO info;
        if (!GetConsoleScreenBufferInfo(output, &info)) return false;
        new_window_ = {info.srWindow.Left + 1, info.srWindow.Top + 1, info.srWindow.Right + 1,
                       info.srWindow.Bottom + 1};
        if (new_window_.right - new_window_.left != window_.right - window_.left ||
            new_window_.bottom - new_window_.top != window_.bottom - window_.top) {
            size_changed_ = true;
        }
        return size_changed_;
    }

    KeyEvent window_change()
    {
        size_changed_ = false;
        flush();
        window_ = new_window_;
        lowest_written_ = std::min(lowest_written_, window_.bottom);
        if (holding_) read_frame();
        const Position p = cursor();
        const Position in{std::clamp(p.column, window_.left, window_.right),
                          std::clamp(p.row, window_.top, window_.bottom)};
        if (!(in == p)) set_cursor(in);
        KeyEvent e;
        e.window_changed = true;
        return e;
    }

    // The frame's copy of the window, from the buffer; nothing has changed
    // in it yet.
    void read_frame()
    {
        frame_width_ = window_.right - window_.left + 1;
        const int height = window_.bottom - window_.top + 1;
        frame_.assign(static_cast<std::size_t>(frame_width_ * height), CHAR_INFO{});
        SMALL_RECT region{static_cast<SHORT>(window_.left - 1), static_cast<SHORT>(window_.top - 1),
                          static_cast<SHORT>(window_.right - 1), static_cast<SHORT>(window_.bottom - 1)};
        ReadConsoleOutputW(output, frame_.data(), COORD{static_cast<SHORT>(frame_width_), static_cast<SHORT>(height)},
                           COORD{0, 0}, &region);
        changed_ = false;
    }

    CHAR_INFO& frame_cell(Position p)
    {
        if (!changed_) {
            changed_from_ = changed_to_ = p;
            changed_ = true;
        }
        changed_from_ = {std::min(changed_from_.column, p.column), std::min(changed_from_.row, p.row)};
        changed_to_ = {std::max(changed_to_.column, p.column), std::max(changed_to_.row, p.row)};
        return frame_[static_cast<std::size_t>((p.row - window_.top) * frame_width_ + p.column - window_.left)];
    }

    // The rectangle of the frame's cells that changed, in one call.
    void write_frame()
    {
        if (!changed_) return;
        platform::begin_hand_over();
        SMALL_RECT region{static_cast<SHORT>(changed_from_.column - 1), static_cast<SHORT>(changed_from_.row - 1),
                          static_cast<SHORT>(changed_to_.column - 1), static_cast<SHORT>(changed_to_.row - 1)};
        const int height = window_.bottom - window_.top + 1;
        WriteConsoleOutputW(output, frame_.data(), COORD{static_cast<SHORT>(frame_width_), static_cast<SHORT>(height)},
                            COORD{static_cast<SHORT>(changed_from_.column - window_.left),
                                  static_cast<SHORT>(changed_from_.row - window_.top)},
                            &region);
        changed_ = false;
        platform::end_hand_over();
    }

    void written_on(int row) { lowest_written_ = std::max(lowest_written_, row); }

    bool row_is_blank(int row) const
    {
        WCHAR characters[max_run];
        WORD attributes[max_run];
        const DWORD width = static_cast<DWORD>(std::min(window_.right - window_.left + 1, max_run));
        DWORD got = 0;
        const COORD at = coord_of({window_.left, row});
        if (!ReadConsoleOutputCharacterW(output, characters, width, at, &got) || got != width) return false;
        if (!ReadConsoleOutputAttribute(output, attributes, width, at, &got) || got != width) return false;
        for (DWORD i = 0; i < width; ++i) {
            if (characters[i] != L' ' || attributes[i] != attribute_) return false;
        }
        return true;
    }

    Rect window_;
    std::uint16_t attribute_;
    int lowest_written_;  // the lowest row holding anything the program wrote
    CHAR_INFO run_[max_run];
    Position run_start_;
    int run_length_ = 0;
    KeyEvent repeated_;
    int repeats_ = 0;
    // A frame: its copy of the window, the rectangle of it that changed,
    // and the cursor it puts in place.
    bool holding_ = false;
    std::vector<CHAR_INFO> frame_;
    int frame_width_ = 0;
    bool changed_ = false;
    Position changed_from_, changed_to_;
    Position held_cursor_;
    bool cursor_held_ = false;
    bool following_ = false;
    bool size_changed_ = false;
    Rect new_window_;
};

WindowsConsole* console = nullptr;

}  // namespace

Console* open_console()
{
    output = GetStdHandle(STD_OUTPUT_HANDLE);
    input = GetStdHandle(STD_INPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleMode(input, &original_input_mode) || !GetConsoleScreenBufferInfo(output, &info) ||
        !GetConsoleCursorInfo(output, &original_cursor)) {
        return nullptr;
    }
    // Key by key: no line input, no echo, no mouse or window events; Ctrl-C
    // stays an end request, which ends the program (platform_windows.cpp).
    if (!SetConsoleMode(input, ENABLE_PROCESSED_INPUT | ENABLE_EXTENDED_FLAGS |
                                   (original_input_mode & (ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE)))) {
        return nullptr;
    }
    static WindowsConsole the_console(info);
    console = &the_console;
    return console;
}

void close_console()
{
    if (console != nullptr) console->flush();
    restore_input_mode();
}

void close_console_at_signal()
{
    if (console != nullptr) {
        console->hand_out_frame();
        console->move_below_picture();
    }
    restore_input_mode();
}

}  // namespace conrt
