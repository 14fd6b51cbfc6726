// The bytes queens sends to a terminal, read from a pseudo-terminal whose
// other end this test plays: only the few sequences the terminal console
// uses, text without a cursor move before each character, scrolling by line
// feeds on the bottom row, and an explicit move after the last column.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "environment.hpp"
#include "pty.hpp"

namespace {

using testing_support::PtyRun;
using testing_support::run_on_pty;

// The escape sequences of the output by their final byte, and how many of
// each; "?" collects the sequences with a private marker.
std::map<char, int> sequences(const std::string& out)
{
    std::map<char, int> found;
    for (std::size_t i = out.find('\x1b'); i != std::string::npos; i = out.find('\x1b', i + 1)) {
        std::size_t j = i + 1;
        if (j >= out.size() || out[j] != '[') {
            ++found['^'];  // not CSI
            continue;
        }
        bool marker = false;
        for (++j; j < out.size() && out[j] >= 0x20 && out[j] <= 0x3F; ++j) marker |= out[j] > '9' && out[j] != ';';
        if (j < out.size()) ++found[marker ? '?' : out[j]];
    }
    return found;
}

const std::string prompt = "po\xC4\x8D" "et dam (\xC4\x8D\xC3\xADslo <=0 znamen\xC3\xA1 konec): ";

TEST(QueensOnAPty, TheOutputOfTenAndFour)
{
    SKIP_WITHOUT_THE_TERMINAL_CONSOLE();
    PtyRun run = run_on_pty(
        {QUEENS_PATH},
        {{"konec): ", "4\r"}, {"vesu...", "x"}, {"konec): ", "10\r"}, {"vesu...", " "}, {"konec): ", "0\r"}});
    EXPECT_EQ(run.exit_code, 0);
    // The question for the cursor and three screens cleared, each 25 rows
    // blanked and the cursor moved to the top left, where it already is at
    // the start; nothing else, no colours, no alternate screen.
    EXPECT_EQ(sequences(run.output), (std::map<char, int>{{'n', 1}, {'H', 5}, {'X', 75}}));

    // Text goes out as it is, UTF-8, with CR LF between the rows.
    const std::string four = prompt + "4\r\n(2,4,1,3,)\r\n(3,1,4,2,)\r\n"
                             "\xC3\xBAloha m\xC3\xA1 2 \xC5\x99" "e\xC5\xA1" "en\xC3\xAD\r\n"
                             "stiskni kl\xC3\xA1vesu...\r\n";
    EXPECT_NE(run.output.find(four), std::string::npos);

    // Once on the bottom row, each line feed scrolls the screen and the
    // next row starts with a carriage return.
    EXPECT_NE(run.output.find("(10,8,5,3,1,6,2,9,7,4,)\n\r\xC3\xBAloha m\xC3\xA1 724"), std::string::npos);
    EXPECT_LT(run.output.size(), 19000u);
}

TEST(QueensOnAPty, AfterTheLastColumnTheCursorIsMovedBeforeTheNextCharacter)
{
    SKIP_WITHOUT_THE_TERMINAL_CONSOLE();
    // The prompt takes 37 columns, so the 43rd digit fills the row.
    PtyRun run = run_on_pty({QUEENS_PATH},
                            {{"konec): ", std::string(43, '1')}, {std::string(43, '1'), "2\x1b"}, {"\r \r", "0\r"}});
    EXPECT_NE(run.output.find(std::string(43, '1') + "\r\n2"), std::string::npos);
    EXPECT_EQ(run.exit_code, 0);
}

// The answer to the cursor question comes from whatever the terminal is:
// numbers of any length, and positions outside the window, are taken as
// the nearest cell of the window, from which the first clear_screen moves
// to the top left.
TEST(QueensOnAPty, AnyCursorPositionAnswerGivesAPositionInTheWindow)
{
    SKIP_WITHOUT_THE_TERMINAL_CONSOLE();
    struct Case {
        std::string answer;
        std::string first_move;  // from the start position to the top left
    };
    const Case cases[] = {
        {"\x1b[2147483647;2147483647R", "\x1b[1;1H"},
        {"\x1b[99999999999999999999;1R", "\x1b[1;1H"},
        {"\x1b[1;4294967297R", "\r"},  // the last column of the first row
        {"\x1b[26;81R", "\x1b[1;1H"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.answer));
        PtyRun run = run_on_pty({QUEENS_PATH}, {{"konec): ", "4\r"}, {"vesu...", "x"}, {"konec): ", "0\r"}}, c.answer);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.output.substr(0, 4 + c.first_move.size() + 5), "\x1b[6n" + c.first_move + "\x1b[80X");
        EXPECT_NE(run.output.find(prompt + "4\r\n(2,4,1,3,)\r\n"), std::string::npos);
    }
}

// Alt with a key the terminal sends as its character has no scan code:
// the line editor ignores it, and the digit after it is typed.
TEST(QueensOnAPty, AKeyOfNoScanCodeLeavesTheNextKeyAlone)
{
    SKIP_WITHOUT_THE_TERMINAL_CONSOLE();
    PtyRun run = run_on_pty({QUEENS_PATH}, {{"konec): ", "\x1b\xc3\xa9" "4\r"}, {"vesu...", "x"}, {"konec): ", "0\r"}});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.output.find(prompt + "4\r\n(2,4,1,3,)\r\n"), std::string::npos);
}

}  // namespace
