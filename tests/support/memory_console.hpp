// A console held in memory, for the tests of screen mode: a screen buffer
// of cells with a window inside it, keys scripted in advance, a count of
// the scroll operations, the cursor's visibility, the time limits of the
// waits for a key event, and the hand-overs of output: each operation's
// output is handed over at its end as a terminal writes it, a frame's at
// the end of the hold, and a window whose size changes.
#pragma once

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "screen/console.hpp"

namespace testing_support {

using conrt::KeyEvent;
using conrt::Position;
using conrt::Rect;

struct Cell {
    unsigned char character = ' ';
    std::uint16_t attribute = 0;
};

class MemoryConsole final : public conrt::Console {
public:
    static constexpr std::uint16_t start_attribute = 0x1E;

    // A buffer of width x height cells, every one holding `fill`.
    MemoryConsole(int width, int height, Rect window, unsigned char fill = ' ')
        : width_(width),
          window_(window),
          cells_(static_cast<std::size_t>(width * height), Cell{fill, 0x07}),
          cursor_{window.left, window.top}
    {
    }

    Rect window() const override { return window_; }
    std::uint16_t attribute() const override { return start_attribute; }
    Position cursor() const override { return cursor_; }
    void set_cursor(Position p) override
    {
        cursor_ = p;
        output_waiting = true;
        if (!held) flush();
    }

    void write_cell(Position p, unsigned char character, std::uint16_t attribute) override
    {
        cell(p) = {character, attribute};
        output_waiting = true;
    }

    void blank(Position from, int count, std::uint16_t attribute) override
    {
        for (int i = 0; i < count; ++i) cell({from.column + i, from.row}) = {' ', attribute};
        output_waiting = true;
    }

    void scroll_up(Rect r, std::uint16_t attribute) override
    {
        ++scrolls;
        output_waiting = true;
        for (int row = r.top; row < r.bottom; ++row) {
            for (int col = r.left; col <= r.right; ++col) cell({col, row}) = cell({col, row + 1});
        }
        blank({r.left, r.bottom}, r.right - r.left + 1, attribute);
    }

    void flush() override
    {
        if (output_waiting) ++hand_overs;
        output_waiting = false;
    }

    void hold_output(bool hold) override
    {
        held = hold;
        if (!hold) flush();
    }

    void follow_window_size() override { following = true; }

    // The console's window changes to w, inside the buffer; a program that
    // follows the size is told with the next key event, and the window
    // changes then.
    void change_window(Rect w)
    {
        if (!following) return;
        KeyEvent e;
        e.window_changed = true;
        keys.push_back(e);
        new_windows_.push_back(w);
    }

    void show_cursor(bool shown) override
    {
        cursor_shown = shown;
        output_waiting = true;
        if (!held) flush();
    }

    // The rows written on are those holding anything but blanks.
    void make_way_for_text() override
    {
        int lowest = window_.top - 1;
        for (int row = window_.top; row <= window_.bottom; ++row) {
            if (!window_row(row).empty()) lowest = row;
        }
        int row = conrt::row_for_text(cursor_, window_.left, lowest);
        if (row > window_.bottom) {
            scroll_up(window_, start_attribute);
            row = window_.bottom;
        }
        cursor_ = {window_.left, row};
        cursor_shown = true;
    }

    KeyEvent read_key() override
    {
        if (output_waiting) ++waits_with_output_held;
        if (keys.empty()) throw std::runtime_error("read_key with no key left");
        KeyEvent e = keys.front();
        keys.pop_front();
        if (e.window_changed) {
            window_ = new_windows_.front();
            new_windows_.pop_front();
            cursor_ = {std::min(std::max(cursor_.column, window_.left), window_.right),
                       std::min(std::max(cursor_.row, window_.top), window_.bottom)};
        }
        return e;
    }

    // No time passes: the scripted keys are all there is.
    bool key_event_waiting(int timeout_ms) override
    {
        if (output_waiting) ++waits_with_output_held;
        waits.push_back(timeout_ms);
        return !keys.empty();
    }

    Cell& cell(Position p)
    {
        if (p.column < 1 || p.column > width_ || p.row < 1 ||
            static_cast<std::size_t>(p.row * width_) > cells_.size()) {
            throw std::out_of_range("cell outside the screen buffer");
        }
        return cells_[static_cast<std::size_t>((p.row - 1) * width_ + p.column - 1)];
    }

    // The characters of a row from column `from` to `to`.
    std::string text(int row, int from, int to)
    {
        std::string t;
        for (int col = from; col <= to; ++col) t += static_cast<char>(cell({col, row}).character);
        return t;
    }
    // The characters of a row inside the window, trailing blanks dropped.
    std::string window_row(int row)
    {
        std::string t = text(row, window_.left, window_.right);
        return t.erase(t.find_last_not_of(' ') + 1);
    }

    std::deque<KeyEvent> keys;
    int scrolls = 0;
    bool cursor_shown = true;
    std::vector<int> waits;  // the time limit of each key_event_waiting
    bool held = false;
    bool following = false;
    // Output not yet handed over, the hand-overs so far, and the waits for
    // a key that began with output not handed over.
    bool output_waiting = false;
    int hand_overs = 0;
    int waits_with_output_held = 0;

private:
    int width_;
    Rect window_;
    std::vector<Cell> cells_;
    Position cursor_;
    std::deque<Rect> new_windows_;
};

}  // namespace testing_support
