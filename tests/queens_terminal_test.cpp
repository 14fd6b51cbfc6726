// queens on a real terminal: run in tmux, each test with a server of its
// own, typed at with send-keys and read back with capture-pane.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_program.hpp"

namespace {

using namespace std::chrono_literals;

const std::string prompt = "počet dam (číslo <=0 znamená konec): ";
// capture-pane drops the blanks at the end of a row.
const std::string prompt_alone = "počet dam (číslo <=0 znamená konec):";

// A word of the shell's command language.
std::string shell_word(const std::string& s) { return "'" + s + "'"; }

// One tmux server on a socket of its own, with one 80 x 25 window that runs
// queens from a shell, which records the terminal's mode before and after
// and the exit code in the test's directory.
class Terminal : public ::testing::Test {
protected:
    void SetUp() override
    {
        start(shell_word(QUEENS_PATH));
        wait_for([&] { return row(0) == prompt_alone; }, "the first prompt");
    }

    // Runs the shell command line `program` in the window.
    void start(const std::string& program)
    {
        dir = testing_support::make_temp_dir();
        socket = dir + "/tmux.sock";
        testing_support::write_file(dir + "/tmux.conf", "set -g escape-time 10\n");
        // The shell outlives Ctrl-C, and stays on with the screen as the
        // program left it.
        testing_support::write_file(dir + "/run.sh", "trap : INT\n"
                                                     "stty -g > before\n" +
                                                         program + "\n"
                                                         "echo $? > rc.tmp\n"
                                                         "stty -g > after\n"
                                                         "mv rc.tmp rc\n"
                                                         "exec sleep 3600\n");
        tmux({"-f", dir + "/tmux.conf", "new-session", "-d", "-x", "80", "-y", "25", "-c", dir, "-e",
              "LANG=C.UTF-8", "sh run.sh"});
    }

    void TearDown() override
    {
        tmux({"kill-server"});
        testing_support::RunOptions rm;
        rm.arguments = {"-rf", dir};
        testing_support::run_program("rm", rm);
    }

    std::string tmux(const std::vector<std::string>& arguments)
    {
        testing_support::RunOptions options;
        options.arguments = {"-u", "-S", socket};
        options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
        return testing_support::run_program("tmux", options).output;
    }

    // Presses keys by tmux's names ("Enter", "Left", "F1" ...); any other
    // word is typed as it is.
    void keys(const std::vector<std::string>& names)
    {
        std::vector<std::string> arguments{"send-keys", "-t", "0"};
        arguments.insert(arguments.end(), names.begin(), names.end());
        tmux(arguments);
    }

    std::vector<std::string> screen()
    {
        std::istringstream in(tmux({"capture-pane", "-p", "-t", "0"}));
        std::vector<std::string> rows;
        for (std::string line; std::getline(in, line);) rows.push_back(line);
        rows.resize(25);
        return rows;
    }
    std::string row(int r) { return screen()[static_cast<std::size_t>(r)]; }

    std::string cursor() { return tmux({"display", "-p", "-t", "0", "#{cursor_x},#{cursor_y}"}); }

    void wait_for(const std::function<bool()>& done, const std::string& what)
    {
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                std::string shown;
                for (const std::string& r : screen()) shown += r + "\n";
                FAIL() << "no " << what << " within 10 s; the screen:\n" << shown;
            }
            std::this_thread::sleep_for(20ms);
        }
    }

    // The exit code, once the program has ended.
    int exit_code()
    {
        int code = -1;
        wait_for([&] { return access((dir + "/rc").c_str(), F_OK) == 0; }, "end of the program");
        std::ifstream(dir + "/rc") >> code;
        return code;
    }

    void expect_terminal_restored()
    {
        EXPECT_EQ(testing_support::read_file(dir + "/after"), testing_support::read_file(dir + "/before"));
    }

    // The process id of queens, the child of the pane's shell.
    pid_t queens_pid()
    {
        std::string shell = tmux({"display", "-p", "-t", "0", "#{pane_pid}"});
        shell.erase(shell.find_last_not_of('\n') + 1);
        std::string children = testing_support::read_file("/proc/" + shell + "/task/" + shell + "/children");
        return static_cast<pid_t>(std::stol(children));
    }

    std::string dir;
    std::string socket;
};

TEST_F(Terminal, TheExchangeForFour)
{
    keys({"4", "Enter"});
    wait_for([&] { return row(4) == "stiskni klávesu..."; }, "key request");
    std::vector<std::string> rows = screen();
    EXPECT_EQ(rows[0], prompt + "4");
    EXPECT_EQ(rows[1], "(2,4,1,3,)");
    EXPECT_EQ(rows[2], "(3,1,4,2,)");
    EXPECT_EQ(rows[3], "úloha má 2 řešení");
    for (std::size_t r = 5; r < rows.size(); ++r) EXPECT_EQ(rows[r], "") << r;
    EXPECT_EQ(cursor(), "0,5\n");

    // A key clears the screen for the next prompt.
    keys({"x"});
    wait_for([&] { return row(1).empty(); }, "cleared screen");
    rows = screen();
    EXPECT_EQ(rows[0], prompt_alone);
    for (std::size_t r = 1; r < rows.size(); ++r) EXPECT_EQ(rows[r], "") << r;
    EXPECT_EQ(cursor(), "37,0\n");

    keys({"0", "Enter"});
    EXPECT_EQ(exit_code(), 0);
    expect_terminal_restored();
    // The screen is not cleared at the end and no alternate screen was used.
    EXPECT_EQ(row(0), prompt + "0");
}

TEST_F(Terminal, TenScrollsTheWindow)
{
    keys({"10", "Enter"});
    wait_for([&] { return row(23) == "stiskni klávesu..."; }, "key request on the last rows");
    std::vector<std::string> rows = screen();
    EXPECT_EQ(rows[21], "(10,8,5,3,1,6,2,9,7,4,)");
    EXPECT_EQ(rows[22], "úloha má 724 řešení");
    EXPECT_EQ(rows[24], "");
    EXPECT_EQ(cursor(), "0,24\n");
    // Rows scrolled off the top went into the terminal's history, as real
    // scrolling leaves them: 727 rows written, 24 still on the window.
    EXPECT_EQ(tmux({"display", "-p", "-t", "0", "#{history_size}"}), "703\n");
    keys({"Escape"});
    wait_for([&] { return row(1).empty(); }, "cleared screen");
    keys({"-", "1", "Enter"});
    EXPECT_EQ(exit_code(), 0);
    expect_terminal_restored();
}

TEST_F(Terminal, TheLineEditorOverwritesAfterAMoveBack)
{
    keys({"1", "2", "3", "Left", "Left", "9"});
    wait_for([&] { return row(0) == prompt + "193"; }, "echo");
    keys({"Enter"});
    wait_for([&] { return row(2) == "stiskni klávesu..."; }, "key request");
    EXPECT_EQ(row(1), "počet dam nesmí přesáhnout 10");
    keys({"Up"});  // two codes: the second is typed into the next line
    wait_for([&] { return row(1).empty(); }, "cleared screen");
    keys({"BSpace", "5", "BSpace", "BSpace", "0", "Enter"});  // the pending code 72 is "H"
    EXPECT_EQ(exit_code(), 0);
    EXPECT_EQ(row(0), prompt + "0");
}

TEST_F(Terminal, AFunctionKeyAtTheKeyWaitEndsInError106)
{
    keys({"4", "Enter"});
    wait_for([&] { return row(4) == "stiskni klávesu..."; }, "key request");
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

TEST_F(Terminal, TheEchoWrapsAtTheLastColumn)
{
    keys({std::string(43, '1'), "2"});
    wait_for([&] { return row(1) == "2"; }, "the echo on the next row");
    EXPECT_EQ(row(0), prompt + std::string(43, '1'));
    EXPECT_EQ(cursor(), "1,1\n");
    keys({"Enter"});
    EXPECT_EQ(exit_code(), 106);  // too large a number
    EXPECT_EQ(row(2).substr(0, 22), "Runtime error 106 at $");
}

TEST_F(Terminal, EscEmptiesTheLine)
{
    keys({"7", "7", "Left", "Escape"});
    wait_for([&] { return row(0) == prompt_alone; }, "the line erased");
    EXPECT_EQ(cursor(), "37,0\n");
    keys({"5", "Enter"});
    wait_for([&] { return row(11) == "úloha má 10 řešení"; }, "count for five");
    EXPECT_EQ(row(0), prompt + "5");
    keys({"Enter", "0", "Enter"});
    EXPECT_EQ(exit_code(), 0);
}

TEST_F(Terminal, CtrlCEndsTheProgram)
{
    keys({"1", "2", "C-c"});
    EXPECT_EQ(exit_code(), 128 + SIGINT);
    expect_terminal_restored();
}

TEST_F(Terminal, ATerminationSignalEndsTheProgram)
{
    for (int s : {SIGTERM, SIGHUP}) {
        if (s == SIGHUP) SetUp();
        kill(queens_pid(), s);
        EXPECT_EQ(exit_code(), 128 + s) << s;
        expect_terminal_restored();
        if (s == SIGTERM) TearDown();
    }
}

// With its input from a pipe, queens writes its plain transcript to the
// terminal and leaves the terminal's mode alone.
class TerminalWithPipedInput : public Terminal {
protected:
    void SetUp() override { start("printf '4\\n0\\n' | " + shell_word(QUEENS_PATH)); }
};

TEST_F(TerminalWithPipedInput, RunsInPlainMode)
{
    EXPECT_EQ(exit_code(), 0);
    std::vector<std::string> rows = screen();
    EXPECT_EQ(rows[0], prompt + "(2,4,1,3,)");
    EXPECT_EQ(rows[1], "(3,1,4,2,)");
    EXPECT_EQ(rows[2], "úloha má 2 řešení");
    EXPECT_EQ(rows[3], "stiskni klávesu...");
    EXPECT_EQ(rows[4], prompt_alone);
    expect_terminal_restored();
}

}  // namespace
