// The stops of a screen-mode program on a real terminal that do not come
// from the runtime: abort, a failed assert and an exception that no handler
// takes. Each gives the terminal back as it found it, after what the
// program wrote.

#include <signal.h>

#include <gtest/gtest.h>

#include "environment.hpp"
#include "run_program.hpp"
#include "stops.hpp"
#include "tmux_session.hpp"

namespace {

using testing_support::TmuxSession;

struct ScreenStop {
    Stop how;
    int exit_code;
    const char* shown;   // how the row below the prompt begins
    const char* report;  // how the row below it begins, if given
};

TEST(StopsOnATerminal, GiveTheTerminalBackAfterTheOutput)
{
    const int aborted = testing_support::under_wine ? 3 : 128 + SIGABRT;  // 3: abort's exit code on Windows
    const ScreenStop stops[] = {
        {Stop::abort_after_output, aborted, "aborted", ""},
        {Stop::failed_assert, aborted, "asserted", ""},  // the assert's message follows, on standard error
        // The report starts on a row of its own.
        {Stop::uncaught_exception, 217, "thrown", "Runtime error 217 at $"},
    };
    for (const ScreenStop& s : stops) {
        const std::string how = number_of(s.how);
        SCOPED_TRACE(how);
        testing_support::TempDir dir;
        TmuxSession t(TmuxSession::shell_word(STOPS_PATH) + " screen", dir.path());
        ASSERT_TRUE(t.wait_for_text("stop:")) << t.last_screen();
        t.type(how);
        t.press({"Enter"});
        EXPECT_EQ(t.exit_code(), s.exit_code) << t.last_screen();
        EXPECT_TRUE(t.terminal_restored());
        const std::vector<std::string> rows = t.screen();
        EXPECT_EQ(rows[0], "stop: " + how);
        EXPECT_TRUE(rows[1].starts_with(s.shown)) << t.last_screen();
        if (*s.report != '\0') {
            EXPECT_EQ(rows[1], s.shown) << t.last_screen();
            EXPECT_TRUE(rows[2].starts_with(s.report)) << t.last_screen();
        }
    }
}

// The report of an exception in screen mode: its text, then the back-trace
// from the routine that threw it.
TEST(StopsOnATerminal, UncaughtExceptionReport)
{
    testing_support::TempDir dir;
    TmuxSession t(TmuxSession::shell_word(STOPS_PATH) + " screen", dir.path());
    ASSERT_TRUE(t.wait_for_text("stop:")) << t.last_screen();
    t.type(number_of(Stop::uncaught_exception));
    t.press({"Enter"});
    EXPECT_EQ(t.exit_code(), 217) << t.last_screen();
    const std::vector<std::string> rows = t.screen();
    EXPECT_EQ(rows[3], "the stop was asked for");
    if (testing_support::sanitizer_build) {
        // The sanitizer build's trace begins inside the dynamically linked
        // C++ library (see the same stop on a pipe); the routine that threw
        // follows.
        EXPECT_NE(t.last_screen().find("  THROW(int),  line "), std::string::npos) << t.last_screen();
    } else {
        EXPECT_NE(rows[4].find("  THROW(int),  line "), std::string::npos) << t.last_screen();
        // The trace starts at the error address.
        EXPECT_EQ(rows[4].substr(2, 17), rows[2].substr(rows[2].find('$'), 17)) << t.last_screen();
    }
}

}  // namespace
