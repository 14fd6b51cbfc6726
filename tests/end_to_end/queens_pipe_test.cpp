// queens with standard input and output piped: the plain transcript of its
// dialogue, checked against placements found here by brute force.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "run_program.hpp"

using testing_support::run_program;

namespace {

// Bytes of the program's code page, not UTF-8. The literal is broken after \x9F because a hex
// escape takes every hex digit that follows it, and the "e" of "et" would be one.
const std::string prompt = "po\x9F" "et dam (\x9F\xA1slo <=0 znamen\xA0 konec): ";
const std::string key_request = "stiskni kl\xA0vesu...\r\n";

testing_support::RunOptions typed(const std::string& input)
{
    testing_support::RunOptions options;
    options.input = input;
    return options;
}

std::string count_line(int count) { return "\xA3loha m\xA0 " + std::to_string(count) + " \xFD" "e\xE7" "en\xA1\r\n"; }

// Every placement of n queens, in ascending order, by trying all
// permutations of the columns.
std::vector<std::string> placements(int n)
{
    // column[a] is the 1-based column of the queen in row a. A permutation never repeats a column,
    // so only diagonals are left to test.
    std::vector<int> column(static_cast<std::size_t>(n));
    // next_permutation must start from the ascending order to visit every permutation, and it then
    // yields them in numeric order, which the transcript is compared with.
    std::iota(column.begin(), column.end(), 1);
    std::vector<std::string> lines;
    do {
        bool safe = true;
        for (int a = 0; a < n && safe; ++a) {
            // Two queens share a diagonal when their columns differ by as much as their rows. For
            // n = 4, 1,2,... fails at once, as |1-2| = 1-0, while 2,4,1,3 passes all six pairs.
            for (int b = a + 1; b < n && safe; ++b) safe = std::abs(column[a] - column[b]) != b - a;
        }
        if (safe) {
            std::string line = "(";
            for (int c : column) line += std::to_string(c) + ",";
            lines.push_back(line + ")\r\n");
        }
    } while (std::next_permutation(column.begin(), column.end()));
    return lines;
}

// The transcript of one board size after its prompt.
std::string answer(int n)
{
    std::string t;
    std::vector<std::string> lines = placements(n);
    for (const std::string& line : lines) t += line;
    // Sizes 2 and 3 have no placement, so their answer is just a count of 0 and the key request.
    return t + count_line(static_cast<int>(lines.size())) + key_request;
}

std::vector<std::string> lines_of(const std::string& output)
{
    std::vector<std::string> lines;
    std::size_t start = 0, end;
    // Each line keeps its CR LF. Text after the last CR LF, such as the closing prompt, is left
    // out.
    while ((end = output.find("\r\n", start)) != std::string::npos) {
        lines.push_back(output.substr(start, end + 2 - start));
        start = end + 2;
    }
    return lines;
}

TEST(Queens, EveryPlacementUpToEight)
{
    std::string input, expected;
    for (int n = 1; n <= 8; ++n) {
        input += std::to_string(n) + "\n";
        expected += prompt + answer(n);
    }
    // The final 0 adds one more prompt and no answer.
    auto r = run_program(QUEENS_PATH, typed(input + "0\n"));
    EXPECT_EQ(r.output, expected + prompt);
    EXPECT_EQ(r.exit_code, 0);
}

TEST(Queens, NineAndTen)
{
    auto r = run_program(QUEENS_PATH, typed("9\n10\n0\n"));
    std::vector<std::string> lines = lines_of(r.output);
    // Each board gives its placements, a count line and a key request, so the lines for ten start
    // at 352 + 2 = 354. Stopping here on a mismatch keeps the indexes below in range.
    ASSERT_EQ(lines.size(), 352u + 2 + 724u + 2);
    EXPECT_EQ(lines[0], prompt + "(1,3,6,8,2,4,9,7,5,)\r\n");
    EXPECT_EQ(lines[352], count_line(352));
    EXPECT_EQ(lines[354], prompt + "(1,3,6,8,10,5,9,2,4,7,)\r\n");
    // The first placement mirrored, each column c becoming 11 - c: 1,3,6 turns into 10,8,5.
    EXPECT_EQ(lines[354 + 723], "(10,8,5,3,1,6,2,9,7,4,)\r\n");
    EXPECT_EQ(lines[354 + 724], count_line(724));
    // Looked up in the raw output, since lines_of drops this unterminated prompt.
    EXPECT_EQ(r.output.substr(r.output.size() - prompt.size()), prompt);
    EXPECT_EQ(r.exit_code, 0);
}

// The first and the last placement of eight queens.
// Fixed here, not by the brute force the other cases compare with.
TEST(Queens, FirstAndLastOfEight)
{
    auto r = run_program(QUEENS_PATH, typed("8\n0\n"));
    std::vector<std::string> lines = lines_of(r.output);
    ASSERT_EQ(lines.size(), 92u + 2);
    EXPECT_EQ(lines.front(), prompt + "(1,5,8,6,3,7,2,4,)\r\n");
    EXPECT_EQ(lines[91], "(8,4,1,3,6,2,7,5,)\r\n");
    EXPECT_EQ(lines[92], count_line(92));
}

TEST(Queens, Dialogue)
{
    const std::string refusal = "po\x9F" "et dam nesm\xA1 p\xFD" "es\xA0hnout 10\r\n";
    struct Case {
        const char* name;
        std::string input;
        std::string output;
    };
    // Piped input is not echoed, so each prompt is followed directly by the program's reply.
    const Case cases[] = {
        {"above ten is refused and the dialogue goes on", "11\n4\n0\n",
         prompt + refusal + key_request + prompt + answer(4) + prompt},
        {"a large number", "2147483647\n-1\n", prompt + refusal + key_request + prompt},
        {"the rest of the line is discarded", "4 5\n0\n", prompt + answer(4) + prompt},
        {"an empty line is passed over", "\n\n4\n-5\n", prompt + answer(4) + prompt},
        {"the same answers again", "8\n4\n8\n0\n",
         prompt + answer(8) + prompt + answer(4) + prompt + answer(8) + prompt},
        {"the end of input reads as 0", "4\n", prompt + answer(4) + prompt},
        {"no input at all", "", prompt},
        {"hexadecimal", "$4\n0\n", prompt + answer(4) + prompt},
    };
    for (const Case& c : cases) {
        auto r = run_program(QUEENS_PATH, typed(c.input));
        EXPECT_EQ(r.output, c.output) << c.name;
        EXPECT_EQ(r.exit_code, 0) << c.name;
    }
}

// A word instead of a number stops with error 106.
TEST(Queens, WordStopsWith106)
{
    auto r = run_program(QUEENS_PATH, typed("4\nosm\n"));
    const std::string before = prompt + answer(4) + prompt + "Runtime error 106 at $";
    // Also guards the substr below, whose start would wrap around on output shorter than 4 bytes.
    ASSERT_GE(r.output.size(), before.size());
    EXPECT_EQ(r.output.substr(0, before.size()), before);
    // The text between the "$" and this closing blank line is not compared.
    EXPECT_EQ(r.output.substr(r.output.size() - 4), "\r\n\r\n");
    EXPECT_EQ(r.exit_code, 106);
}

}  // namespace
