// The runtime's screen mode on a real terminal: the line editor, the key
// wait, scrolling, the signals and job control, each test with a tmux
// server of its own, typed at with send-keys and read back with
// capture-pane. The program is the tests' own, stops, in its dialogue of a
// screen-mode program: a prompt, a number, that many rows, and a key.

#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ending_signals.hpp"
#include "environment.hpp"
#include "run_program.hpp"
#include "stops.hpp"
#include "tmux_session.hpp"

namespace {

const std::string prompt = "počet řádků (<=0 konec): ";
// capture-pane drops the blanks at the end of a row.
const std::string prompt_alone = "počet řádků (<=0 konec):";
const std::string key_request = "klávesa...";
// The command line of the program in screen mode.
const std::string dialogue = testing_support::TmuxSession::shell_word(STOPS_PATH) + " screen";

using testing_support::TmuxSession;
using testing_support::under_wine;

// The key that empties the line: wine's console delivers the Esc key
// without its character 27, and Ctrl-Y empties the line in the same way.
const char* const erase_line_key = under_wine ? "C-y" : "Escape";

// One tmux server on a socket of its own, with one 80 x 25 window that runs
// the dialogue.
class Terminal : public ::testing::Test {
protected:
    void SetUp() override
    {
        start(dialogue);
        begin_the_dialogue();
    }

    // The program's own prompt answered with the dialogue's number.
    void begin_the_dialogue()
    {
        wait_for([&] { return row(0) == "stop:"; }, "the program's prompt");
        t->type(number_of(Stop::screen_dialogue));
        keys({"Enter"});
        wait_for([&] { return row(0) == prompt_alone; }, "the first prompt");
    }

    // Runs the shell command line `program` in the window.
    void start(const std::string& program) { t.emplace(program, dir.path()); }

    void TearDown() override { t.reset(); }

    // Presses keys by tmux's names ("Enter", "Left", "F1" ...); any other
    // word is typed as it is.
    void keys(const std::vector<std::string>& names) { t->press(names); }

    std::vector<std::string> screen() { return t->screen(); }
    std::string row(int r) { return t->row(r); }
    std::string cursor() { return t->cursor(); }
    std::string tmux(const std::vector<std::string>& arguments) { return t->tmux(arguments); }

    void wait_for(const std::function<bool()>& done, const std::string& what) { t->wait_for(done, what); }

    int exit_code() { return t->exit_code(); }
    void expect_terminal_restored() { EXPECT_TRUE(t->terminal_restored()); }
    pid_t program_pid() { return t->program_pid(); }

    testing_support::TempDir dir;
    std::optional<TmuxSession> t;
};

TEST_F(Terminal, TheExchangeOfADialogue)
{
    keys({"4", "Enter"});
    wait_for([&] { return row(5) == key_request; }, "key request");
    std::vector<std::string> rows = screen();
    EXPECT_EQ(rows[0], prompt + "4");
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(rows[r], "řádek " + std::to_string(r));
    for (std::size_t r = 6; r < rows.size(); ++r) EXPECT_EQ(rows[r], "") << r;
    EXPECT_EQ(cursor(), "0,6\n");

    // A key clears the screen for the next prompt.
    keys({"x"});
    wait_for([&] { return row(1).empty() && row(0) == prompt_alone; }, "cleared screen and prompt");
    rows = screen();
    EXPECT_EQ(rows[0], prompt_alone);
    for (std::size_t r = 1; r < rows.size(); ++r) EXPECT_EQ(rows[r], "") << r;
    EXPECT_EQ(cursor(), "25,0\n");

    keys({"0", "Enter"});
    EXPECT_EQ(exit_code(), 0);
    expect_terminal_restored();
    // The screen is not cleared at the end and no alternate screen was used.
    EXPECT_EQ(row(0), prompt + "0");
}

TEST_F(Terminal, ManyRowsScrollTheWindow)
{
    keys({"100", "Enter"});
    wait_for([&] { return row(23) == key_request; }, "key request on the last rows");
    std::vector<std::string> rows = screen();
    EXPECT_EQ(rows[21], "řádek 99");
    EXPECT_EQ(rows[22], "řádek 100");
    EXPECT_EQ(rows[24], "");
    EXPECT_EQ(cursor(), "0,24\n");
    // Rows scrolled off the top went into the terminal's history, as real
    // scrolling leaves them: 102 rows written, 24 still on the window.
    // (wine's console draws its window on the terminal anew instead of
    // scrolling it, so under wine nothing enters the history.)
    if (!under_wine) {
        EXPECT_EQ(tmux({"display", "-p", "-t", "0", "#{history_size}"}), "78\n");
    }
    keys({"Escape"});
    wait_for([&] { return row(1).empty(); }, "cleared screen");
    keys({"-", "1", "Enter"});
    EXPECT_EQ(exit_code(), 0);
    expect_terminal_restored();
}

// The line editor overwrites after a move back.
TEST_F(Terminal, OverwritesAfterMoveBack)
{
    keys({"1", "2", "3", "4", "Left", "Left", "Left", "9"});
    wait_for([&] { return row(0) == prompt + "1934"; }, "echo");
    keys({"Enter"});
    wait_for([&] { return row(2) == key_request; }, "key request");
    EXPECT_EQ(row(1), "nejvýš 1000 řádků");
    keys({"Up"});  // two codes: the second is typed into the next line
    wait_for([&] { return row(1).empty(); }, "cleared screen");
    keys({"BSpace", "5", "BSpace", "BSpace", "0", "Enter"});  // the pending code 72 is "H"
    EXPECT_EQ(exit_code(), 0);
    EXPECT_EQ(row(0), prompt + "0");
}

// A function key at the key wait ends in error 106.
TEST_F(Terminal, FunctionKeyEndsIn106)
{
    keys({"4", "Enter"});
    wait_for([&] { return row(5) == key_request; }, "key request");
    keys({"F1"});
    wait_for([&] { return row(0) == prompt + ";"; }, "the pending code typed");
    keys({"Enter"});
    EXPECT_EQ(exit_code(), 106);
    std::vector<std::string> rows = screen();
    EXPECT_EQ(rows[1].substr(0, 22), "Runtime error 106 at $");
    EXPECT_EQ(rows[1].size(), 38u);
    EXPECT_EQ(rows[2].substr(0, 3), "  $");
    expect_terminal_restored();
}

// The echo wraps at the last column.
TEST_F(Terminal, EchoWrapsAtLastColumn)
{
    // The prompt takes 25 columns, so the 55th digit fills the row.
    keys({std::string(55, '1'), "2"});
    wait_for([&] { return row(1) == "2"; }, "the echo on the next row");
    EXPECT_EQ(row(0), prompt + std::string(55, '1'));
    EXPECT_EQ(cursor(), "1,1\n");
    keys({"Enter"});
    EXPECT_EQ(exit_code(), 106);  // too large a number
    EXPECT_EQ(row(2).substr(0, 22), "Runtime error 106 at $");
}

TEST_F(Terminal, EscEmptiesTheLine)
{
    keys({"7", "7", "Left", erase_line_key});
    wait_for([&] { return row(0) == prompt_alone; }, "the line erased");
    EXPECT_EQ(cursor(), "25,0\n");
    keys({"5", "Enter"});
    wait_for([&] { return row(6) == key_request; }, "five rows");
    EXPECT_EQ(row(0), prompt + "5");
    EXPECT_EQ(row(5), "řádek 5");
    keys({"Enter", "0", "Enter"});
    EXPECT_EQ(exit_code(), 0);
}

// The typed line is ended, so whatever the shell writes next starts on a
// row of its own.
TEST_F(Terminal, CtrlCEndsTheProgram)
{
    keys({"1", "2"});
    wait_for([&] { return row(0) == prompt + "12"; }, "the typed number");
    keys({"C-c"});
    EXPECT_EQ(exit_code(), testing_support::ctrl_c_exit_code);
    expect_terminal_restored();
    EXPECT_EQ(row(0), prompt + "12");
    EXPECT_EQ(cursor(), "0,1\n");
}

class Signal : public Terminal, public ::testing::WithParamInterface<int> {};

// The terminal is given back and the shell sees the program ended by the
// signal. The row the program was on is ended, so that what the shell says
// of the signal starts on a row of its own.
TEST_P(Signal, EndsTheProgram)
{
    const int s = GetParam();
    kill(program_pid(), s);
    EXPECT_EQ(exit_code(), 128 + s);
    expect_terminal_restored();
    // (wine ends a Windows program at these signals without the program's
    // knowing.)
    if (!under_wine) {
        EXPECT_EQ(row(0), prompt_alone);
    }
}
#ifdef CONRT_UNDER_WINE
// wine keeps most signals for its own use; these two end a Windows program.
INSTANTIATE_TEST_SUITE_P(Terminal, Signal, ::testing::Values(SIGTERM, SIGHUP));
#else
INSTANTIATE_TEST_SUITE_P(Terminal, Signal, ::testing::ValuesIn(testing_support::ending_signals()),
                         [](const auto& info) { return std::to_string(info.param); });

// The program run by an interactive shell with job control, stopped at its
// prompt with a number half typed: while it is stopped the shell has the
// terminal as it was, echoing and editing lines; brought back with fg,
// the program shows its window again, the half-typed number with it, and
// the line goes on as it was.
class TerminalJobs : public Terminal {
protected:
    void SetUp() override
    {
        start("PS1='$ ' sh -i");
        wait_for([&] { return row(0) == "$"; }, "the shell's prompt");
        t->type(dialogue);
        keys({"Enter"});
        wait_for([&] { return row(1) == "stop:"; }, "the program's prompt");
        t->type(number_of(Stop::screen_dialogue));
        keys({"Enter"});
        wait_for([&] { return row(0) == prompt_alone; }, "the first prompt");
    }

    // The program, the child of the interactive shell.
    pid_t program_pid()
    {
        const std::string shell = std::to_string(Terminal::program_pid());
        return static_cast<pid_t>(
            std::stol(testing_support::read_file("/proc/" + shell + "/task/" + shell + "/children")));
    }
};

TEST_F(TerminalJobs, StoppedAndContinued)
{
    keys({"1", "2"});
    wait_for([&] { return row(0) == prompt + "12"; }, "the typed number");
    const pid_t program = program_pid();
    for (int stop : {SIGTSTP, SIGTTIN, SIGTTOU}) {
        kill(program, stop);
        wait_for([&] { return t->screen_text().find("Stopped") != std::string::npos; }, "the stop");
        // The shell echoes what is typed, and the terminal is in its line mode.
        t->type("stty -a | tr ' ' '\\n' | grep -x -e icanon -e echo | tr '\\n' ' '; echo");
        keys({"Enter"});
        wait_for([&] { return t->screen_text().find("\nicanon echo\n") != std::string::npos; }, "the shell's modes");
        t->type("fg");
        keys({"Enter"});
        wait_for([&] { return row(0) == prompt + "12" && row(24).empty(); }, "the window drawn again");
        for (int r = 1; r < 25; ++r) EXPECT_EQ(row(r), "") << r;
        EXPECT_EQ(cursor(), "27,0\n");
    }
    // Enter still ends the line.
    keys({"Enter"});
    wait_for([&] { return row(13) == key_request; }, "key request");
    EXPECT_EQ(row(12), "řádek 12");
    // Ctrl-Z is a key of the line editor, which ignores it.
    keys({"x"});
    wait_for([&] { return row(1).empty() && row(0) == prompt_alone; }, "cleared screen and prompt");
    keys({"C-z", "0", "Enter"});
    wait_for([&] { return row(2) == "$"; }, "the shell's prompt after the program");
    EXPECT_EQ(row(0), prompt + "0");
    EXPECT_EQ(row(1), "done");
    t->type("exit");
    keys({"Enter"});
    EXPECT_EQ(exit_code(), 0);
    expect_terminal_restored();
}
#endif

// With its input from a pipe, the program writes its plain transcript to
// the terminal and leaves the terminal's mode alone.
class TerminalPiped : public Terminal {
protected:
    void SetUp() override { start("printf '" + number_of(Stop::screen_dialogue) + "\\n4\\n0\\n' | " + dialogue); }
};

TEST_F(TerminalPiped, RunsInPlainMode)
{
    EXPECT_EQ(exit_code(), 0);
    std::vector<std::string> rows = screen();
    EXPECT_EQ(rows[0], "stop: " + prompt + "řádek 1");
    EXPECT_EQ(rows[1], "řádek 2");
    EXPECT_EQ(rows[3], "řádek 4");
    EXPECT_EQ(rows[4], key_request);
    EXPECT_EQ(rows[5], prompt + "done");
    expect_terminal_restored();
}

// At 40 columns the prompt leaves 15 for the echo on its row.
class NarrowTerminal : public Terminal {
protected:
    void SetUp() override
    {
        t.emplace(dialogue, dir.path(), 40, 25);
        begin_the_dialogue();
    }
};

// Erasing goes back over the wrap.
TEST_F(NarrowTerminal, ErasesBackOverWrap)
{
    keys({std::string(18, '0') + "4"});
    wait_for([&] { return row(1) == "0004"; }, "the echo wrapped");
    keys({"BSpace", "BSpace", "BSpace", "BSpace", "BSpace"});
    wait_for([&] { return row(1).empty() && row(0) == prompt + std::string(14, '0'); }, "five digits erased");
    EXPECT_EQ(cursor(), "39,0\n");
    keys({"4"});
    wait_for([&] { return row(0) == prompt + std::string(14, '0') + "4"; }, "the digit after the erased ones");
    keys({erase_line_key});
    wait_for([&] { return row(0) == prompt_alone; }, "the line erased");
    EXPECT_EQ(cursor(), "25,0\n");
    keys({"0", "Enter"});
    EXPECT_EQ(exit_code(), 0);
}

}  // namespace
