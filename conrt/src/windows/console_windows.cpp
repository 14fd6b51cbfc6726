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
// at the cost of two calls rather than one per character.

#include <windows.h>

#include <algorithm>

#include "code_page.hpp"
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

    // Asked each time, since the run-time error report moves it by writing.
    Position cursor() const override
    {
        CONSOLE_SCREEN_BUFFER_INFO info;
        if (!GetConsoleScreenBufferInfo(output, &info)) return {window_.left, window_.top};
        return {info.dwCursorPosition.X + 1, info.dwCursorPosition.Y + 1};
    }

    // The cursor goes first: once the text is there, so is the cursor after it.
    void set_cursor(Position p) override
    {
        SetConsoleCursorPosition(output, coord_of(p));
        flush();
    }

    void write_cell(Position p, unsigned char character, std::uint16_t attribute) override
    {
        if (run_length_ > 0 &&
            (p.row != run_start_.row || p.column != run_start_.column + run_length_ || run_length_ == max_run)) {
            flush();
        }
        if (run_length_ == 0) run_start_ = p;
        CHAR_INFO& cell = run_[run_length_++];
        cell.Char.UnicodeChar = static_cast<WCHAR>(cp852_to_unicode(character));
        cell.Attributes = attribute;
        if (character != ' ' || attribute != attribute_) written_on(p.row);
    }

    void blank(Position from, int count, std::uint16_t attribute) override
    {
        flush();
        DWORD done = 0;
        FillConsoleOutputCharacterW(output, L' ', static_cast<DWORD>(count), coord_of(from), &done);
        FillConsoleOutputAttribute(output, attribute, static_cast<DWORD>(count), coord_of(from), &done);
        if (attribute != attribute_) {
            written_on(from.row);
        } else if (from.row == lowest_written_) {
            // Blanked, the lowest row may hold nothing any more.
            while (lowest_written_ >= window_.top && row_is_blank(lowest_written_)) --lowest_written_;
        }
    }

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
    }

    void flush() override
    {
        if (run_length_ == 0) return;
        COORD at = coord_of(run_start_);
        SMALL_RECT region{at.X, at.Y, static_cast<SHORT>(at.X + run_length_ - 1), at.Y};
        WriteConsoleOutputW(output, run_, COORD{static_cast<SHORT>(run_length_), 1}, COORD{0, 0}, &region);
        run_length_ = 0;
    }

    void hold_output(bool held) override
    {
        if (!held) flush();
    }

    void follow_window_size() override {}

    void show_cursor(bool shown) override
    {
        flush();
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
        if (repeats_ > 0) return true;
        DWORD start = GetTickCount();
        for (;;) {
            INPUT_RECORD record;
            DWORD got = 0;
            if (!PeekConsoleInputW(input, &record, 1, &got)) return true;
            if (got == 1) {
                if (record.EventType == KEY_EVENT) return true;
                ReadConsoleInputW(input, &record, 1, &got);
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
    if (console != nullptr) console->move_below_picture();
    restore_input_mode();
}

}  // namespace conrt
