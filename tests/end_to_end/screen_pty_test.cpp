// The bytes the terminal console sends, read from a pseudo-terminal whose
// other end this test plays: only the few sequences the console uses, text
// without a cursor move before each character, scrolling by line feeds on
// the bottom row, and an explicit move after the last column. The program
// is the tests' own, stops, in its dialogue of a screen-mode program: a
// prompt, a number, that many rows, and a key.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "environment.hpp"
#include "pty.hpp"
#include "stops.hpp"

namespace {

using testing_support::PtyRun;
using testing_support::run_on_pty;
using testing_support::sequences;

const std::string prompt = "po\xC4\x8D" "et \xC5\x99\xC3\xA1" "dk\xC5\xAF (<=0 konec): ";

// The program in screen mode, its dialogue begun, then `answers`.
PtyRun dialogue(std::vector<testing_support::Answer> answers, const std::string& position = "\x1b[1;1R")
{
    // "top: ", since the first letter stands at the end of a row when the
    // cursor starts on the last column.
    answers.insert(answers.begin(), {"top: ", number_of(Stop::screen_dialogue) + "\r"});
    return run_on_pty({STOPS_PATH, "screen"}, answers, position);
}

// The output of a hundred rows and four.
TEST(ScreenPty, OutputOf100RowsAndFour)
{
    SKIP_WITHOUT_THE_TERMINAL_CONSOLE();
    PtyRun run =
        dialogue({{"konec): ", "4\r"}, {"vesa...", "x"}, {"konec): ", "100\r"}, {"vesa...", " "}, {"konec): ", "0\r"}});
    EXPECT_EQ(run.exit_code, 0);
    // The question for the cursor and three screens cleared, each by a move
    // to the top left, 25 rows blanked and a move back; nothing else, no
    // colours, no alternate screen.
    EXPECT_EQ(sequences(run.output), (std::map<char, int>{{'n', 1}, {'H', 6}, {'X', 75}}));

    // Text goes out as it is, UTF-8, with CR LF between the rows.
    const std::string four = prompt + "4\r\n\xC5\x99\xC3\xA1" "dek 1\r\n\xC5\x99\xC3\xA1" "dek 2\r\n"
                             "\xC5\x99\xC3\xA1" "dek 3\r\n\xC5\x99\xC3\xA1" "dek 4\r\nkl\xC3\xA1vesa...\r\n";
    EXPECT_NE(run.output.find(four), std::string::npos);

    // Once on the bottom row, each line feed scrolls the screen and the
    // next row starts with a carriage return.
    EXPECT_NE(run.output.find("dek 99\n\r\xC5\x99\xC3\xA1" "dek 100\n\r"), std::string::npos);
    EXPECT_LT(run.output.size(), 2500u);
}

// After the last column the cursor is moved before the next character.
TEST(ScreenPty, LastColumnMovesBeforeNext)
{
    SKIP_WITHOUT_THE_TERMINAL_CONSOLE();
    // The prompt takes 25 columns, so the 55th digit fills the row.
    PtyRun run = dialogue({{"konec): ", std::string(55, '1')}, {std::string(55, '1'), "2\x1b"}, {"\r \r", "0\r"}});
    EXPECT_NE(run.output.find(std::string(55, '1') + "\r\n2"), std::string::npos);
    EXPECT_EQ(run.exit_code, 0);
}

// The answer to the cursor question comes from whatever the terminal is:
// numbers of any length, and positions outside the window, are taken as
// the nearest cell of the window, where the program's first text goes. On
// the last column the text goes on at the next row, and on the bottom row
// a line feed scrolls; the first clear_screen then moves to the top left.
TEST(ScreenPty, AnyCursorAnswerInWindow)
{
    SKIP_WITHOUT_THE_TERMINAL_CONSOLE();
    struct Case {
        std::string answer;
        std::string first_text;  // the program's prompt and the echo, from the position taken
    };
    const Case cases[] = {
        {"\x1b[2147483647;2147483647R", "s\r\ntop: 34\n\r"},  // the bottom right cell
        {"\x1b[99999999999999999999;1R", "stop: 34\n\r"},     // the bottom left cell
        {"\x1b[1;4294967297R", "s\r\ntop: 34\r\n"},           // the last column of the first row
        {"\x1b[26;81R", "s\r\ntop: 34\n\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.answer));
        PtyRun run = dialogue({{"konec): ", "4\r"}, {"vesa...", "x"}, {"konec): ", "0\r"}}, c.answer);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.output.substr(0, 4 + c.first_text.size() + 11), "\x1b[6n" + c.first_text + "\x1b[1;1H\x1b[80X");
        EXPECT_NE(run.output.find(prompt + "4\r\n\xC5\x99\xC3\xA1" "dek 1\r\n"), std::string::npos);
    }
}

// Alt with a key the terminal sends as its character has no scan code:
// the line editor ignores it, and the digit after it is typed.
TEST(ScreenPty, NoScanCodeKeepsNextKey)
{
    SKIP_WITHOUT_THE_TERMINAL_CONSOLE();
    PtyRun run = dialogue({{"konec): ", "\x1b\xc3\xa9" "4\r"}, {"vesa...", "x"}, {"konec): ", "0\r"}});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.output.find(prompt + "4\r\n\xC5\x99\xC3\xA1" "dek 1\r\n"), std::string::npos);
}

}  // namespace
