// runmerge and depsort on a real terminal: each clears the screen, then its
// output stands at the top of the window.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "tmux_session.hpp"

namespace {

using testing_support::TmuxSession;
using testing_support::write_file;

using Rows = std::vector<std::string>;

// Runs `program` in `dir` after the shell has put a few lines on the screen,
// which the program's clear_screen must wipe away.
TmuxSession after_leftover_lines(const std::string& program, const std::string& dir)
{
    return TmuxSession("echo left over; echo left over; " + TmuxSession::shell_word(program), dir);
}

Rows top_rows(TmuxSession& t, std::size_t n)
{
    Rows rows = t.screen();
    rows.resize(n);
    return rows;
}

// runmerge clears the screen and prints the file before and after sorting.
TEST(FilesConsole, RunmergeBeforeAndAfter)
{
    testing_support::TempDir temp;
    const std::string& dir = temp.path();
    TmuxSession t = after_leftover_lines(RUNMERGE_PATH, dir);
    ASSERT_EQ(t.exit_code(), 0) << t.last_screen();
    // clang-format off
    EXPECT_EQ(top_rows(t, 6), (Rows{"soubor data.dta před tříděním:",
                                    "54 59 71 84 60 85 54 84 42 62 64 38 43 29 89 5 96 27 38 47 79",
                                    "soubor data.dta po setřídění:",
                                    "5 27 29 38 38 42 43 47 54 54 59 60 62 64 71 79 84 84 85 89 96", "", ""}))
        << t.last_screen();
    // clang-format on
    EXPECT_EQ(t.last_screen().find("left over"), std::string::npos) << t.last_screen();
    // The sorted keys, and the last pass's two runs on the work files.
    EXPECT_EQ(std::filesystem::file_size(dir + "/data.dta"), 84u);
    EXPECT_EQ(std::filesystem::file_size(dir + "/data.111"), 44u);
    EXPECT_EQ(std::filesystem::file_size(dir + "/data.222"), 40u);
}

// depsort clears the screen and prints the echo, the order and the cycle.
TEST(FilesConsole, DepsortEchoOrderCycle)
{
    testing_support::TempDir temp;
    const std::string& dir = temp.path();
    write_file(dir + "/TOPO.DTA", "1 2 2 3 3 2 4 5 0");
    TmuxSession t = after_leftover_lines(DEPSORT_PATH, dir);
    ASSERT_EQ(t.exit_code(), 0) << t.last_screen();
    EXPECT_EQ(top_rows(t, 9),
              (Rows{"1 2", "2 3", "3 2", "4 5", "4", "5", "1", "Tato množina není částečně uspořádána", ""}))
        << t.last_screen();
    EXPECT_EQ(t.last_screen().find("left over"), std::string::npos) << t.last_screen();
}

// depsort without TOPO.DTA reports on the cleared screen.
TEST(FilesConsole, DepsortWithoutTopoDta)
{
    testing_support::TempDir dir;
    TmuxSession t = after_leftover_lines(DEPSORT_PATH, dir.path());
    ASSERT_EQ(t.exit_code(), 2) << t.last_screen();
    EXPECT_TRUE(t.screen()[0].starts_with("Runtime error 2 at $")) << t.last_screen();
    EXPECT_EQ(t.last_screen().find("left over"), std::string::npos) << t.last_screen();
}

}  // namespace
