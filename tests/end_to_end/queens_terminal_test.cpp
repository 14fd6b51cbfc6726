// queens on a real terminal, as its page shows it: its screen for a board
// of 4 and of 10, the stop a function key at its key wait leads to, and its
// transcript when its input is a pipe. Each test has a tmux server of its
// own. The runtime's screen mode itself is tested on the tests' program
// (screen_terminal_test.cpp).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "environment.hpp"
#include "run_program.hpp"
#include "tmux_session.hpp"

namespace {

using testing_support::TmuxSession;

const std::string prompt = "počet dam (číslo <=0 znamená konec): ";
// capture-pane drops the blanks at the end of a row.
const std::string prompt_alone = "počet dam (číslo <=0 znamená konec):";

class QueensTerminal : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.emplace(TmuxSession::shell_word(QUEENS_PATH), dir.path());
        t->wait_for([&] { return t->row(0) == prompt_alone; }, "the first prompt");
    }

    testing_support::TempDir dir;
    std::optional<TmuxSession> t;
};

// The exchange for four.
TEST_F(QueensTerminal, ExchangeForFour)
{
    t->press({"4", "Enter"});
    t->wait_for([&] { return t->row(4) == "stiskni klávesu..."; }, "key request");
    std::vector<std::string> rows = t->screen();
    EXPECT_EQ(rows[0], prompt + "4");
    EXPECT_EQ(rows[1], "(2,4,1,3,)");
    EXPECT_EQ(rows[2], "(3,1,4,2,)");
    EXPECT_EQ(rows[3], "úloha má 2 řešení");
    for (std::size_t r = 5; r < rows.size(); ++r) EXPECT_EQ(rows[r], "") << r;
    EXPECT_EQ(t->cursor(), "0,5\n");
    // A key clears the screen for the next prompt.
    t->press({"x"});
    t->wait_for([&] { return t->row(1).empty() && t->row(0) == prompt_alone; }, "cleared screen and prompt");
    EXPECT_EQ(t->cursor(), "37,0\n");
    t->press({"0", "Enter"});
    EXPECT_EQ(t->exit_code(), 0);
    EXPECT_TRUE(t->terminal_restored());
    EXPECT_EQ(t->row(0), prompt + "0");
}

// The 724 placements scroll past; the window keeps the last of them.
TEST_F(QueensTerminal, TenLeavesLastRows)
{
    t->press({"10", "Enter"});
    t->wait_for([&] { return t->row(23) == "stiskni klávesu..."; }, "key request on the last rows");
    EXPECT_EQ(t->row(21), "(10,8,5,3,1,6,2,9,7,4,)");
    EXPECT_EQ(t->row(22), "úloha má 724 řešení");
    EXPECT_EQ(t->cursor(), "0,24\n");
    t->press({"Escape"});
    t->wait_for([&] { return t->row(1).empty(); }, "cleared screen");
    t->press({"-", "1", "Enter"});
    EXPECT_EQ(t->exit_code(), 0);
}

// What queens' page warns of: F1 at the key wait leaves ";" as the next
// line's first character, which is no number.
TEST_F(QueensTerminal, F1AtKeyWaitIs106)
{
    t->press({"4", "Enter"});
    t->wait_for([&] { return t->row(4) == "stiskni klávesu..."; }, "key request");
    t->press({"F1"});
    t->wait_for([&] { return t->row(0) == prompt + ";"; }, "the pending code typed");
    t->press({"Enter"});
    EXPECT_EQ(t->exit_code(), 106);
    EXPECT_EQ(t->row(1).substr(0, 22), "Runtime error 106 at $");
    EXPECT_TRUE(t->terminal_restored());
}

// With its input from a pipe, queens writes its plain transcript.
TEST(QueensPiped, RunsInPlainMode)
{
    testing_support::TempDir dir;
    TmuxSession t("printf '4\\n0\\n' | " + TmuxSession::shell_word(QUEENS_PATH), dir.path());
    EXPECT_EQ(t.exit_code(), 0);
    std::vector<std::string> rows = t.screen();
    EXPECT_EQ(rows[0], prompt + "(2,4,1,3,)");
    EXPECT_EQ(rows[1], "(3,1,4,2,)");
    EXPECT_EQ(rows[2], "úloha má 2 řešení");
    EXPECT_EQ(rows[3], "stiskni klávesu...");
    EXPECT_EQ(rows[4], prompt_alone);
    EXPECT_TRUE(t.terminal_restored());
}

}  // namespace
