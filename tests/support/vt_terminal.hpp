// A VT terminal as far as the terminal console drives one: the cells and
// the cursor that the bytes it receives leave behind, after the rules of
// the VT terminals. Writing the last column of a row leaves the cursor
// there with a wrap pending, which the next character carries out first;
// what a backspace, a line feed or a blanking does in that state differs
// from terminal to terminal, so the model takes each as a fault of the
// sender, as it takes any byte or sequence the console does not use.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

class VtTerminal {
public:
    // A blank screen of `columns` x `rows` with the cursor at (column, row).
    VtTerminal(int columns, int rows, int column, int row);

    void receive(const std::string& bytes);

    int column() const { return column_; }
    int row() const { return row_; }
    // One character in UTF-8, or " " for a blank cell.
    const std::string& cell(int column, int row) const;
    // What the bytes did that a terminal may take otherwise, in order.
    const std::vector<std::string>& faults() const { return faults_; }

private:
    void put(const std::string& character);
    void line_feed();
    void sequence(const std::string& parameters, char final);

    int columns_, rows_;
    int column_, row_;
    bool wrap_pending_ = false;
    std::vector<std::vector<std::string>> cells_;  // [row - 1][column - 1]
    std::vector<std::string> faults_;
    std::string unfinished_;  // a sequence or a character split between two calls
};

}  // namespace testing_support
