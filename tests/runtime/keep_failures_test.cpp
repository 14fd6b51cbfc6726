// A stretch of a program that keeps its failures to take them itself: a
// snake game's high-score file, missing at the first run, in a folder that
// cannot be written, or held by another process. Outside the stretch, and
// when the stretch ends with a failure untaken, the program stops as
// before, which the cases see in a child process.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <conrt/files.hpp>
#include <conrt/keep_failures.hpp>
#include <conrt/program.hpp>
#include <conrt/text_io.hpp>

#include "child_program.hpp"
#include "environment.hpp"
#include "record_files.hpp"
#include "test_files.hpp"

namespace {

using conrt::LONGINT;
using testing_support::read_file;
using testing_support::write_file;

// In a directory of its own, the current one, so that a child process
// sees the same files on Windows too.
class KeepFailures : public testing_support::InTempDir {
protected:
    void SetUp() override
    {
        InTempDir::SetUp();
        testing_support::start_as_program();
        conrt::start(conrt::Mode::plain);
    }
    static std::string path(const std::string& name) { return name; }
};

// The game's best score: -1 and the failure code when it cannot be read.
// Taken once for the three operations: after a failure the others do
// nothing.
LONGINT load_best(const std::string& name, std::uint16_t& failure)
{
    conrt::TextFile scores;
    conrt::assign(scores, name);
    conrt::KeepFailures keep;
    conrt::reset(scores);
    const LONGINT best = conrt::read_int(scores);
    conrt::close(scores);
    failure = conrt::take_failure();
    return failure == 0 ? best : -1;
}

std::uint16_t save_best(const std::string& name, LONGINT best)
{
    conrt::TextFile scores;
    conrt::assign(scores, name);
    conrt::KeepFailures keep;
    conrt::rewrite(scores);
    conrt::write_int(scores, best);
    conrt::write_newline(scores);
    conrt::close(scores);
    return conrt::take_failure();
}

// The game goes on without its score file.
TEST_F(KeepFailures, GameWithoutScoreFile)
{
    std::uint16_t failure = 0;
    EXPECT_EQ(load_best(path("scores.txt"), failure), -1);
    EXPECT_EQ(failure, 2);
    EXPECT_EQ(save_best(path("scores.txt"), 120), 0);
    EXPECT_EQ(load_best(path("scores.txt"), failure), 120);
    EXPECT_EQ(failure, 0);

    // Refused saves, each with its code, and the game goes on after each.
    std::filesystem::create_directory(path("folder"));
    write_file(path("word.txt"), "x");
    struct Case {
        const char* what;
        std::string name;
        std::uint16_t code;
    };
    const Case cases[] = {
        {"a folder that is not there", path("none/scores.txt"), 3},
        {"a name that is a folder", path("folder"), 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(save_best(c.name, 7), c.code) << c.what;
        EXPECT_EQ(load_best(c.name, failure), -1) << c.what;
        EXPECT_EQ(failure, c.code) << c.what;
    }
    // A score file spoilt by hand.
    EXPECT_EQ(load_best(path("word.txt"), failure), -1);
    EXPECT_EQ(failure, 106);

    // A folder without write permission refuses the new file.
    if (!testing_support::may_write_read_only_files()) {
        namespace fs = std::filesystem;
        fs::create_directory(path("read-only"));
        fs::permissions(path("read-only"), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(save_best(path("read-only/scores.txt"), 7), 5);
        fs::permissions(path("read-only"), fs::perms::owner_all);
    }

    // The file held by another open of it, as by another process.
    conrt::RecordFile held;
    conrt::assign(held, path("scores.txt"));
    conrt::reset(held, 4);
    EXPECT_EQ(save_best(path("scores.txt"), 7), 5);
    EXPECT_EQ(load_best(path("scores.txt"), failure), -1);
    EXPECT_EQ(failure, 5);
    conrt::close(held);
    EXPECT_EQ(load_best(path("scores.txt"), failure), 120);
}

// The code kept is the first failure's: the operations after it do nothing
// until it is taken, and then work again. Taking leaves nothing.
TEST_F(KeepFailures, FirstStaysUntilTaken)
{
    write_file(path("numbers"), "5 x 6");
    conrt::TextFile t, made;
    conrt::assign(t, path("missing"));
    conrt::assign(made, path("made"));
    {
        conrt::KeepFailures keep;
        conrt::reset(t);
        conrt::rewrite(made);
        EXPECT_EQ(conrt::take_failure(), 2);
        EXPECT_EQ(conrt::take_failure(), 0);
        EXPECT_FALSE(std::filesystem::exists(path("made"))) << "an operation after a failure did something";

        conrt::assign(t, path("numbers"));
        conrt::reset(t);
        EXPECT_EQ(conrt::read_int(t), 5);
        EXPECT_EQ(conrt::read_int(t), 0);
        EXPECT_EQ(conrt::take_failure(), 106);
        EXPECT_EQ(conrt::read_int(t), 6);
        conrt::write_int(t, 1);
        EXPECT_EQ(conrt::take_failure(), 105);
        conrt::close(t);
    }
    EXPECT_EQ(conrt::take_failure(), 0);
}

// A guard inside another is the same stretch: what the inner one leaves the
// outer one takes. Once the outermost has ended, a failure stops again.
TEST_F(KeepFailures, InnerLeaveToOuter)
{
    conrt::TextFile t;
    conrt::assign(t, path("missing"));
    {
        conrt::KeepFailures outer;
        {
            conrt::KeepFailures inner;
            conrt::reset(t);
        }
        EXPECT_EQ(conrt::take_failure(), 2);
    }
    EXPECT_EXIT(conrt::reset(t), ::testing::ExitedWithCode(2), "");
}

// A failure left untaken at the end of the stretch stops the program there,
// as it would have stopped at the operation: its report names the place
// after the operation that failed. The stretch itself ran on to its end,
// its operations doing nothing.
TEST_F(KeepFailures, UntakenStopsAtEnd)
{
    conrt::TextFile t;
    conrt::assign(t, path("missing"));
    constexpr int reset_line = __LINE__ + 7;
    const auto result = testing_support::run_as_program([&] {
        {
            conrt::KeepFailures keep;
            {
                conrt::KeepFailures inner;
                conrt::write_text("reset ");
                conrt::reset(t);
            }
            // Not through the runtime, which does nothing while a failure
            // is pending.
            write_file(path("went on"), "");
            conrt::write_text("written");
        }
        conrt::write_text("after the stretch");
    });
    EXPECT_EQ(result.exit_code, 2);
    // On a pipe the report's full buffers may come before the output's.
    EXPECT_TRUE(std::filesystem::exists(path("went on")));
    EXPECT_NE(result.output.find("reset "), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("written"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("after the stretch"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("Runtime error 2 at $"), std::string::npos) << result.output;
    const std::string place = "line " + std::to_string(reset_line) + " of tests/runtime/keep_failures_test.cpp";
    EXPECT_NE(result.output.find(place), std::string::npos) << result.output;
}

}  // namespace
