/*
 * Turns a stream of terminal bytes into a grid of cells, a cursor and a list of faults. receive
 * cuts the stream into sequences, controls and characters and passes them to sequence, line_feed
 * and put, which share the cursor and the pending wrap. Input outside the model adds a fault and
 * parsing goes on with the bytes after it.
 */
#include "vt_terminal.hpp"

#include <algorithm>
#include <cstdlib>

namespace testing_support {

namespace {

const std::string blank = " ";

}  // namespace

// Positions count from 1, so column must lie in 1..columns and row in 1..rows; neither is clamped
// here.
VtTerminal::VtTerminal(int columns, int rows, int column, int row)
    : columns_(columns),
      rows_(rows),
      column_(column),
      row_(row),
      cells_(static_cast<std::size_t>(rows), std::vector<std::string>(static_cast<std::size_t>(columns), blank))
{
}

const std::string& VtTerminal::cell(int column, int row) const
{
    return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

// The column stays as it is. On the last row the top row is dropped and a blank one appended, so
// row_ does not change.
void VtTerminal::line_feed()
{
    if (row_ < rows_) {
        ++row_;
        return;
    }
    cells_.erase(cells_.begin());
    cells_.emplace_back(static_cast<std::size_t>(columns_), blank);
}

void VtTerminal::put(const std::string& character)
{
    // With 80 columns, the 80th character leaves column_ at 80; only the 81st moves to column 1 of
    // the next row, scrolling if need be.
    if (wrap_pending_) {
        column_ = 1;
        line_feed();
        wrap_pending_ = false;
    }
    cells_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)] = character;
    if (column_ == columns_) {
        wrap_pending_ = true;
    } else {
        ++column_;
    }
}

void VtTerminal::sequence(const std::string& parameters, char final)
{
    // Starting with one 0 makes an empty parameter count as 0: "12;5" gives 12 and 5, "" gives a
    // single 0.
    std::vector<int> numbers{0};
    for (char c : parameters) {
        if (c == ';') {
            numbers.push_back(0);
        } else if (c >= '0' && c <= '9') {
            numbers.back() = numbers.back() * 10 + (c - '0');
        } else {
            faults_.push_back("CSI " + parameters + final);
            return;
        }
    }
    if (final == 'H' && numbers.size() == 2) {
        // Clamping turns 0 into 1 and holds large values at the edge. An H without exactly two
        // numbers ends as a fault below.
        row_ = std::clamp(numbers[0], 1, rows_);
        column_ = std::clamp(numbers[1], 1, columns_);
        wrap_pending_ = false;
    } else if (final == 'X' && numbers.size() == 1 && !wrap_pending_) {
        // A count of 0 blanks one cell, and the cursor stays put. From column 78 of 80, a count of
        // 5 blanks 78 to 80.
        for (int c = column_; c < column_ + std::max(numbers[0], 1) && c <= columns_; ++c) {
            cells_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(c - 1)] = blank;
        }
    } else if (final == 'n' && parameters == "6") {
        // the cursor position question: the test answers it
    } else {
        std::string fault = "CSI " + parameters;
        fault += final;
        if (wrap_pending_) fault += " with a wrap pending";
        faults_.push_back(fault);
    }
}

void VtTerminal::receive(const std::string& bytes)
{
    std::string in = unfinished_ + bytes;
    unfinished_.clear();
    for (std::size_t i = 0; i < in.size();) {
        auto b = static_cast<unsigned char>(in[i]);
        if (b == 0x1b) {
            // An ESC at the very end passes this test, as its "[" may come with the next call; it
            // is then kept in unfinished_.
            if (i + 1 < in.size() && in[i + 1] != '[') {
                faults_.push_back("ESC not followed by [");
                ++i;
                continue;
            }
            std::size_t j = i + 2;
            while (j < in.size() && static_cast<unsigned char>(in[j]) >= 0x20 &&
                   static_cast<unsigned char>(in[j]) <= 0x3f)
                ++j;
            if (j >= in.size()) {
                unfinished_ = in.substr(i);
                return;
            }
            sequence(in.substr(i + 2, j - i - 2), in[j]);
            i = j + 1;
        } else if (b == '\r') {
            column_ = 1;
            wrap_pending_ = false;
            ++i;
        } else if (b == '\n' || b == '\b') {
            if (wrap_pending_) {
                faults_.push_back(b == '\n' ? "LF with a wrap pending" : "BS with a wrap pending");
            } else if (b == '\n') {
                line_feed();
            } else if (column_ > 1) {
                --column_;
            }
            wrap_pending_ = false;
            ++i;
        } else if (b < 0x20 || b == 0x7f) {
            faults_.push_back("control byte " + std::to_string(b));
            ++i;
        } else {
            // The lead byte gives the length of the UTF-8 character: 0xc5 starts one of 2 bytes,
            // 0xe2 one of 3.
            std::size_t length = b < 0x80 ? 1 : b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : 2;
            if (i + length > in.size()) {
                unfinished_ = in.substr(i);
                return;
            }
            put(in.substr(i, length));
            i += length;
        }
    }
}

}  // namespace testing_support
