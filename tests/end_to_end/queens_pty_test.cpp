// The bytes queens sends to a terminal for boards of 4 and 10, read from a
// pseudo-terminal whose other end this test plays. The terminal console's
// bytes themselves are tested on the tests' program (screen_pty_test.cpp).

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "environment.hpp"
#include "pty.hpp"

namespace {

using testing_support::PtyRun;
using testing_support::run_on_pty;
using testing_support::sequences;

const std::string prompt = "po\xC4\x8D" "et dam (\xC4\x8D\xC3\xADslo <=0 znamen\xC3\xA1 konec): ";

TEST(QueensPty, OutputOfTenAndFour)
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

}  // namespace
