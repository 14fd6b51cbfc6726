// The stops of a screen-mode program on a real terminal that do not come
// from the runtime: abort, a failed assert and an exception that no handler
// takes. Each gives the terminal back as it found it, after what the
// program wrote.

#include <signal.h>

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "tmux_session.hpp"

namespace {

using testing_support::TmuxSession;

struct ScreenStop {
    const char* how;
    int exit_code;
    const char* shown;  // how the row below the prompt begins
};

TEST(StopsOnATerminal, GiveTheTerminalBackAfterTheOutput)
{
#ifdef CONRT_UNDER_WINE
    const int aborted = 3;  // abort's exit code on Windows
#else
    const int aborted = 128 + SIGABRT;
#endif
    const ScreenStop stops[] = {
        {"22", aborted, "aborted"},
        {"23", aborted, "asserted"},  // the assert's message follows, on standard error
        {"24", 217, "thrownRuntime error 217 at $"},
    };
    for (const ScreenStop& s : stops) {
        testing_support::TempDir dir;
        TmuxSession t(TmuxSession::shell_word(STOPS_PATH) + " screen", dir.path());
        ASSERT_TRUE(t.wait_for_text("stop:")) << t.last_screen();
        t.type(s.how);
        t.press({"Enter"});
        EXPECT_EQ(t.exit_code(), s.exit_code) << s.how << "\n" << t.last_screen();
        EXPECT_TRUE(t.terminal_restored()) << s.how;
        const std::vector<std::string> rows = t.screen();
        EXPECT_EQ(rows[0], "stop: " + std::string(s.how));
        EXPECT_TRUE(rows[1].starts_with(s.shown)) << s.how << "\n" << t.last_screen();
    }
}

// The report of an exception in screen mode: its text, then the back-trace
// from the routine that threw it.
TEST(StopsOnATerminal, UncaughtExceptionReport)
{
    testing_support::TempDir dir;
    TmuxSession t(TmuxSession::shell_word(STOPS_PATH) + " screen", dir.path());
    ASSERT_TRUE(t.wait_for_text("stop:")) << t.last_screen();
    t.type("24");
    t.press({"Enter"});
    EXPECT_EQ(t.exit_code(), 217) << t.last_screen();
    const std::vector<std::string> rows = t.screen();
    EXPECT_EQ(rows[2], "the stop was asked for");
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer build's trace begins inside the dynamically linked C++
    // library (see the same stop on a pipe); the routine that threw follows.
    EXPECT_NE(t.last_screen().find("  THROW(int),  line "), std::string::npos) << t.last_screen();
#else
    EXPECT_NE(rows[3].find("  THROW(int),  line "), std::string::npos) << t.last_screen();
    // The trace starts at the error address.
    EXPECT_EQ(rows[3].substr(2, 17), rows[1].substr(rows[1].find('$'), 17)) << t.last_screen();
#endif
}

}  // namespace
