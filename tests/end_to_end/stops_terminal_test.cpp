// The stops of a screen-mode program on a real terminal that do not come
// from the runtime: abort, a failed assert and an exception that no handler
// takes. Each gives the terminal back as it found it, after what the
// program wrote.

#include <signal.h>
#include <string.h>

#include <functional>
#include <regex>
#include <string>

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

// Stops give the terminal back after the output.
TEST(StopsTerminal, GiveItBackAfterOutput)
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
TEST(StopsTerminal, UncaughtException)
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
TEST(StopsTerminal, ReturnGivesItBack)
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
TEST(StopsTerminal, ReportInItsOwnLook)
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

// The coloured picture of the stops program, run by an interactive shell
// with job control and stopped by each stop signal while it waits for a key
// with its cursor hidden inside the picture; its first row is in the
// colours it set last. The shell writes below the
// picture in its own colours and mode; continued in the background, the
// program stops again before it touches the terminal; brought back with
// fg, it draws its picture as it was, in its colours, the cursor hidden and
// where it was, and the key it waited for still ends the wait.
TEST(StopsJobs, ToBackgroundAndBack)
{
    SKIP_WITHOUT_POSIX_SIGNALS();
    testing_support::TempDir dir;
    TmuxSession t("PS1='$ ' sh -i", dir.path());
    auto value = [&](const std::string& format) {
        std::string v = t.tmux({"display", "-p", "-t", "0", format});
        return v.erase(v.find_last_not_of('\n') + 1);
    };
    // Rows with their colours as tmux gives them, but for the colours that
    // end a row, which tmux gives or leaves by the blanks after its text.
    auto coloured_rows = [&](int from, int to) {
        const std::string rows =
            t.tmux({"capture-pane", "-e", "-p", "-t", "0", "-S", std::to_string(from), "-E", std::to_string(to)});
        return std::regex_replace(rows, std::regex("(\x1b\\[(39|49|0)?m)+\n"), "\n");
    };
    auto shown = [&](const std::string& text) { return t.screen_text().find(text) != std::string::npos; };
    t.wait_for([&] { return t.row(0) == "$"; }, "the shell's prompt");
    t.type(TmuxSession::shell_word(STOPS_PATH) + " screen");
    t.press({"Enter"});
    t.wait_for([&] { return t.row(1) == "stop:"; }, "the stops program's prompt");
    t.type(number_of(Stop::coloured_picture));
    t.press({"Enter"});
    t.wait_for([&] { return t.row(0) == "light green" && value("#{cursor_flag}") == "0"; }, "the picture");
    const std::string picture = coloured_rows(0, 1);
    const std::string cursor = t.cursor();
    const std::string shell = std::to_string(t.program_pid());
    const pid_t stops =
        static_cast<pid_t>(std::stol(testing_support::read_file("/proc/" + shell + "/task/" + shell + "/children")));
    for (int stop : {SIGTSTP, SIGTTIN, SIGTTOU}) {
        SCOPED_TRACE(strsignal(stop));
        kill(stops, stop);
        t.wait_for([&] { return shown("Stopped"); }, "the stop");
        EXPECT_EQ(coloured_rows(0, 1), picture);
        EXPECT_EQ(t.row(2).find("[1] + Stopped"), 0u) << t.last_screen();
        EXPECT_EQ(value("#{cursor_flag}"), "1");
        // Continued by bg, the program stops again; the shell waits for that
        // before it asks for its jobs, and goes on reading lines with echo:
        // the program has not taken the terminal in the background.
        t.type("bg; until grep -q stopped /proc/" + std::to_string(stops) + "/status; do :; done; jobs");
        t.press({"Enter"});
        t.wait_for([&] { return shown("Stopped (tty output)"); }, "the stop in the background");
        t.type("stty -a | tr ' ' '\\n' | grep -x -e icanon -e echo | tr '\\n' ' '; echo");
        t.press({"Enter"});
        t.wait_for([&] { return shown("\nicanon echo\n"); }, "the shell's modes");
        t.type("clear; fg");
        t.press({"Enter"});
        t.wait_for([&] { return t.row(1) == "yellow on blue" && value("#{cursor_flag}") == "0"; },
                   "the picture drawn again");
        EXPECT_EQ(coloured_rows(0, 1), picture);
        EXPECT_EQ(t.cursor(), cursor);
    }
    t.press({"x"});
    t.wait_for([&] { return shown("done"); }, "the end of the wait");
    t.type("exit");
    t.press({"Enter"});
    EXPECT_EQ(t.exit_code(), 0);
    EXPECT_TRUE(t.terminal_restored());
}

// A stop that the system discards, as it does for a process that no
// job-control shell looks after, leaves the program with its terminal: it
// draws its picture again and reads its key at once. The program is the
// command of the window's shell, which has no job control, or runs in a
// session of its own, where its terminal is not its controlling terminal
// and asking the terminal for its foreground fails.
TEST(StopsTerminal, DiscardedStopKeepsIt)
{
    SKIP_WITHOUT_POSIX_SIGNALS();
    for (const std::string prefix : {"", "setsid "}) {
        SCOPED_TRACE(prefix);
        testing_support::TempDir dir;
        TmuxSession t(prefix + TmuxSession::shell_word(STOPS_PATH) + " screen", dir.path());
        ASSERT_TRUE(t.wait_for_text("stop:")) << t.last_screen();
        t.type(number_of(Stop::coloured_picture));
        t.press({"Enter"});
        ASSERT_TRUE(t.wait_for_text("light green")) << t.last_screen();
        pid_t stops = t.program_pid();
        if (!prefix.empty()) {
            // setsid runs the program in a child of its own when it leads a
            // process group already.
            const std::string children = testing_support::read_file("/proc/" + std::to_string(stops) + "/task/" +
                                                                    std::to_string(stops) + "/children");
            if (!children.empty()) stops = static_cast<pid_t>(std::stol(children));
        }
        for (int stop : {SIGTSTP, SIGTTIN, SIGTTOU}) kill(stops, stop);
        t.press({"x"});
        ASSERT_TRUE(t.wait_for_text("done")) << t.last_screen();
        EXPECT_EQ(t.row(0), "light green");
        EXPECT_EQ(t.exit_code(), 0);
        EXPECT_TRUE(t.terminal_restored());
    }
}

}  // namespace
