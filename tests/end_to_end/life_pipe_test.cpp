// life with standard input and output piped: a line a key, and the board
// written as text after each key that changes it, and after no other.

#include <gtest/gtest.h>

#include <string>

#include "run_program.hpp"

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

TEST(LifePipe, OnlyAKeyThatChangesTheBoardWritesItAgain)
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
