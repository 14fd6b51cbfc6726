// The stops of a screen-mode program on a real terminal that do not come
// from the runtime: abort, a failed assert and an exception that no handler
// takes. Each gives the terminal back as it found it, after what the
// program wrote.

#include <signal.h>

#include <gtest/gtest.h>

#include "environment.hpp"
#include "pty.hpp"
#include "run_program.hpp"
#include "stops.hpp"
#include "tmux_session.hpp"
#include "vt_terminal.hpp"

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

// A screen-mode program that returns from main ends after the static
// objects are destroyed, and the console it gives back then is still
// whole: in the sanitizer build a call into a destroyed console stops the
// run before its end.
TEST(StopsOnATerminal, ReturnFromMainGivesTheTerminalBack)
{
    SKIP_WITHOUT_THE_TERMINAL_CONSOLE();
    testing_support::TempDir dir;
    testing_support::PtyRun run =
        testing_support::run_on_pty({STOPS_PATH, "screen"}, {{"stop: ", number_of(Stop::return_from_main) + "\r"}});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(run.output.ends_with("done\r\n")) << run.output;
}

// A report after the program's own colours and a hidden cursor is written
// in the terminal's own colours with the cursor shown, from the start of
// the row below the program's text.
TEST(StopsOnATerminal, TheReportInTheTerminalsOwnLookOnARowOfItsOwn)
{
    SKIP_WITHOUT_THE_TERMINAL_CONSOLE();
    testing_support::PtyRun run =
        testing_support::run_on_pty({STOPS_PATH, "screen"}, {{"stop: ", number_of(Stop::invisible_then_error) + "\r"}});
    EXPECT_EQ(run.exit_code, 200) << run.output;
    const std::size_t report = run.output.find("Runtime error 200 at $");
    ASSERT_NE(report, std::string::npos) << run.output;
    const std::string before = run.output.substr(0, report);
    EXPECT_GT(before.rfind("\x1b[0m"), before.rfind("\x1b[30;40m")) << before;
    EXPECT_GT(before.rfind("\x1b[?25h"), before.rfind("\x1b[?25l")) << before;
    testing_support::VtTerminal screen(80, 25, 1, 1);
    screen.receive(before);
    EXPECT_EQ(screen.column(), 1) << before;
    EXPECT_EQ(screen.row(), 3) << before;  // below the prompt's row and the row of "unseen"
}

}  // namespace
