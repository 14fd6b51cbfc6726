// life with standard input and output piped: a line a key, and the board
// written as text after each key that changes it, and after no other.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "test_files.hpp"

using testing_support::run_program;

namespace {

std::string output_for(const std::string& input)
{
    testing_support::RunOptions options;
    options.input = input;
    auto r = run_program(LIFE_PATH, options);
    EXPECT_EQ(r.exit_code, 0) << input;
    return r.output;
}

// Each board begins with its generation line.
int boards_in(const std::string& output)
{
    int n = 0;
    for (std::size_t at = output.find("generace "); at != std::string::npos; at = output.find("generace ", at + 1)) {
        ++n;
    }
    return n;
}

// Only a key that changes the board writes it again.
TEST(LifePipe, OnlyChangesRedraw)
{
    const std::string first_board = output_for("q\n");
    ASSERT_EQ(boards_in(first_board), 1);
    struct Case {
        std::string key;
        bool writes;
    };
    const Case cases[] = {
        {"n", true},
        {"N", true},
        {" ", true},
        {"v", true},
        {"z", true},
        {"g", true},
        // A cursor key's leading 0, the run key and a key life does not
        // know change nothing in plain mode.
        {std::string(1, '\0'), false},
        {"r", false},
        {"R", false},
        {"x", false},
        {"\x1B", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << static_cast<int>(static_cast<unsigned char>(c.key[0])));
        const std::string output = output_for(c.key + "\nq\n");
        EXPECT_EQ(boards_in(output), c.writes ? 2 : 1);
        EXPECT_TRUE(output.starts_with(first_board));
        if (!c.writes) {
            EXPECT_EQ(output.size(), first_board.size());
        }
    }
}

}  // namespace

namespace {

testing_support::RunResult life_run(const std::vector<std::string>& arguments, const std::string& input,
                                    const std::string& directory = "")
{
    testing_support::RunOptions options;
    options.arguments = arguments;
    options.input = input;
    options.directory = directory;
    return run_program(LIFE_PATH, options);
}

// The random board: another one each run, unless the argument gives the
// seed, whose board is the same every run; seed 0's is that of a generator
// no one seeded (554 living cells). Any other argument is refused before
// anything is drawn.
TEST(LifePipe, TheSeedOfTheRandomBoard)
{
    const std::string board_0 = life_run({"0"}, "z\nq\n").output;
    EXPECT_EQ(life_run({"0"}, "z\nq\n").output, board_0);
    const std::string random_board = board_0.substr(board_0.find("generace ", 1));
    EXPECT_EQ(std::count(random_board.begin(), random_board.end(), '\xDB'), 554);
    EXPECT_EQ(life_run({"$0"}, "z\nq\n").output, board_0);
    EXPECT_NE(life_run({"1"}, "z\nq\n").output, board_0);
    EXPECT_EQ(life_run({"4294967295"}, "z\nq\n").exit_code, 0);
    const std::string clock_1 = life_run({}, "z\nq\n").output;
    const std::string clock_2 = life_run({}, "z\nq\n").output;
    EXPECT_NE(clock_1, clock_2);
    EXPECT_NE(clock_1, board_0);
    for (const std::vector<std::string>& refused :
         {std::vector<std::string>{"x"}, {"-1"}, {"4294967296"}, {""}, {"1", "2"}}) {
        SCOPED_TRACE(refused[0]);
        const auto r = life_run(refused, "z\nq\n");
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.output, "pou\xA7it\xA1: life [sem\xA1nko od 0 do 4294967295]\r\n");
    }
}

// In plain mode u and o take the file's name from the rest of their line:
// a saved board loaded again is written as text, a missing file is told in
// a line, and the game goes on.
TEST(LifePipe, FileNameOnTheLine)
{
    testing_support::TempDir dir;
    const auto r = life_run({"0"}, "u  glider.cells\nv\no glider.cells\no missing.cells\nn\nq\n", dir.path());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(testing_support::read_file(dir.path() + "/glider.cells"),
              "!life, generace 0\r\n\r\n..O\r\n...O\r\n.OOO\r\n");
    const std::string first = r.output.substr(0, r.output.find("ulo\xA7"));
    std::string empty = "generace 0\r\n";
    for (int row = 0; row < 24; ++row) empty += std::string(80, '.') + "\r\n";
    EXPECT_TRUE(r.output.starts_with(first + "ulo\xA7" "eno: glider.cells\r\n" + empty +
                                     "otev\xFD" "eno: glider.cells\r\n" + first +
                                     "missing.cells: soubor nenalezen\r\ngenerace 1\r\n"))
        << r.output;
    EXPECT_EQ(boards_in(r.output), 4);
}

}  // namespace
