// Plain-mode programs on a real terminal: every write is shown at once, the
// texts appear as their characters, typed characters reach the program as
// the bytes of its code page, and the report stands where the cursor was.

#include <algorithm>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "environment.hpp"
#include "run_program.hpp"
#include "stops.hpp"
#include "tmux_session.hpp"

namespace {

using testing_support::TmuxSession;

// The prompt is shown before the program reads.
TEST(Console, PromptShownBeforeRead)
{
    testing_support::TempDir dir;
    TmuxSession t(TmuxSession::shell_word(BISECT_PATH), dir.path());
    ASSERT_TRUE(t.wait_for_text("zadej číslo: (0 nebo záporné číslo = konec)")) << t.last_screen();
    t.type("18");
    t.press({"Enter"});
    ASSERT_TRUE(t.wait_for_text("konec) 18\n3\nzadej")) << t.last_screen();
    t.type("0");
    t.press({"Enter"});
    EXPECT_EQ(t.exit_code(), 0) << t.last_screen();
    EXPECT_EQ(t.screen()[0], "7 12 18 24 28 34 37 44 47 53 58 61 67 71 79");
}

// Typed characters arrive as code page bytes.
TEST(Console, TypedAsCodePageBytes)
{
    testing_support::TempDir dir;
    TmuxSession t(TmuxSession::shell_word(STOPS_PATH), dir.path());
    ASSERT_TRUE(t.wait_for_text("stop:")) << t.last_screen();
    t.type(number_of(Stop::echo_lines));
    t.press({"Enter"});
    // Echoed back by the program: the characters of the code page come back
    // as they were typed, one it lacks comes back as "?".
    t.type("Příliš žluťoučký kůň €");
    t.press({"Enter"});
    ASSERT_TRUE(t.wait_for_text("Příliš žluťoučký kůň €\nPříliš žluťoučký kůň ?\n")) << t.last_screen();
    t.press({"Enter"});
    EXPECT_EQ(t.exit_code(), 0) << t.last_screen();
}

// The report continues the line and shows nine callers.
TEST(Console, ReportShowsNineCallers)
{
    {
        testing_support::TempDir dir;
        TmuxSession t(TmuxSession::shell_word(STOPS_PATH), dir.path());
        ASSERT_TRUE(t.wait_for_text("stop:")) << t.last_screen();
        t.type(number_of(Stop::prompt_then_error));
        t.press({"Enter"});
        EXPECT_EQ(t.exit_code(), 200) << t.last_screen();
        EXPECT_TRUE(t.screen()[1].starts_with("x = Runtime error 200 at $")) << t.last_screen();
    }
    {
        testing_support::TempDir dir;
        TmuxSession t(TmuxSession::shell_word(STOPS_PATH), dir.path());
        ASSERT_TRUE(t.wait_for_text("stop:")) << t.last_screen();
        t.type(number_of(Stop::endless_recursion));
        t.press({"Enter"});
        EXPECT_EQ(t.exit_code(), 202) << t.last_screen();
        auto rows = t.screen();
        auto first = std::find_if(rows.begin(), rows.end(),
                                  [](const std::string& r) { return r.starts_with("Runtime error 202 at $"); });
        ASSERT_NE(first, rows.end()) << t.last_screen();
        auto blank = std::find(first, rows.end(), "");
        EXPECT_EQ(blank - first, 1 + 1 + 9) << t.last_screen();
    }
}

// A plain-mode program whose output goes to a file, its input typed on the
// terminal, holds its output in the buffer while it waits for a line.
// Whatever ends it then passes that output on first. (Ctrl-Break, the
// Windows console's other end request, cannot be typed on a terminal.)
class EndWhileWaiting : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.emplace(TmuxSession::shell_word(STOPS_PATH) + " > out", dir.path());
        t->type(number_of(Stop::wait_after_output));
        t->press({"Enter"});
        ASSERT_TRUE(t->wait_until([&](const std::string&) { return std::filesystem::exists(dir.path() + "/ready"); }))
            << "the program did not begin to wait; the screen:\n"
            << t->last_screen();
    }

    std::string output() { return testing_support::read_file(dir.path() + "/out"); }

    testing_support::TempDir dir;
    std::optional<TmuxSession> t;
};

// Ctrl-C passes the output on.
TEST_F(EndWhileWaiting, CtrlCPassesOutput)
{
    t->press({"C-c"});
    EXPECT_EQ(t->exit_code(), testing_support::ctrl_c_exit_code) << t->last_screen();
    EXPECT_EQ(output(), "stop: waiting");
}

// The terminal closed: the console's close event on Windows, the hangup on
// POSIX, where the program's read of the terminal may fail before the
// hangup's signal comes and stop it with a report after the output. The
// shell that ran the program ends too, so the end shows only in the file.
TEST_F(EndWhileWaiting, HangUpPassesOutput)
{
    SKIP_WITHOUT_CONSOLE_CLOSE_EVENTS();
    t->tmux({"kill-server"});
    EXPECT_TRUE(t->wait_until([&](const std::string&) { return output().starts_with("stop: waiting"); })) << output();
}

// A typed Up arrow reaches exprval as ESC [ A, and Ctrl with a letter as a
// control byte, which its echo of the line writes back: the terminal shows
// them as their symbols, and the cursor stays on the row of the echo, below
// the banner.
TEST(Console, ControlBytesAsSymbols)
{
    testing_support::TempDir dir;
    TmuxSession t(TmuxSession::shell_word(EXPRVAL_PATH), dir.path());
    ASSERT_TRUE(t.wait_for_text("Zadejte vyraz:")) << t.last_screen();
    if (testing_support::under_wine) {
        // wine's console takes the Up arrow for its own line editing.
        t.press({"1", "C-b", "C-x", "2", "Enter"});
        ASSERT_TRUE(t.wait_for_text("1\u263B\u21912 = 12\nZadejte vyraz:")) << t.last_screen();
    } else {
        t.press({"1", "Up", "C-b", "2", "Enter"});
        ASSERT_TRUE(t.wait_for_text("1\u2190[A\u263B2 = chybny vyraz\nZadejte vyraz:")) << t.last_screen();
    }
    EXPECT_EQ(t.screen()[0], "KALKULACKA");
    t.press({"Enter"});
    EXPECT_EQ(t.exit_code(), 0) << t.last_screen();
}

}  // namespace
