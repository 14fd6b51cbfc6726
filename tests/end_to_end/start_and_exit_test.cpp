// A program that never calls start or end_program, on a pipe: its streams
// are open and its faults armed before its first statement, and returning
// from main passes on all its buffered output.

#include <string>

#include <gtest/gtest.h>

#include "run_program.hpp"

namespace {

using testing_support::run_program;

struct Case {
    const char* input;
    std::string output;  // before the report, if any
    int exit_code;
    bool report;
};

// A program without start or end_program.
TEST(StartAndExit, WithoutStartOrEnd)
{
    const std::string lines = "early, how: %\r\n%\r\n%\r\n";
    auto with = [&](const std::string& n) {
        std::string t = lines;
        for (std::size_t at; (at = t.find('%')) != std::string::npos;) t.replace(at, 1, n);
        return t;
    };
    const Case cases[] = {
        {"0\n", with("0") + "returned\r\n", 0, false},  // return 0 from main
        {"2\n", with("2"), 3, false},                   // return 3 from main
        {"3\n", with("3"), 4, false},                   // exit(4)
        {"1\n", with("1"), 200, true},                  // floating-point division by zero
        {"x\n", "early, how: ", 106, true},             // a word where a number is read
    };
    for (const Case& c : cases) {
        testing_support::RunResult r = run_program(NO_START_PATH, {.input = c.input});
        EXPECT_EQ(r.exit_code, c.exit_code) << c.input;
        if (!c.report) {
            EXPECT_EQ(r.output, c.output) << c.input;
            continue;
        }
        // On a pipe the report, shorter than a buffer, follows all the
        // output written before the stop.
        ASSERT_EQ(r.output.compare(0, c.output.size(), c.output), 0) << c.input << ":\n" << r.output;
        std::string report = r.output.substr(c.output.size());
        std::string head = "Runtime error " + std::to_string(c.exit_code) + " at $";
        EXPECT_EQ(report.compare(0, head.size(), head), 0) << c.input << ":\n" << r.output;
        EXPECT_NE(report.find("  main, "), std::string::npos) << c.input << ":\n" << r.output;
    }
}

// Output refused at the end still ends as a failure, not as main's 0.
TEST(StartAndExit, RefusedOutputIs101)
{
    testing_support::RunResult r = run_program(NO_START_PATH, {.input = "0\n", .output_file = "/dev/full"});
    EXPECT_EQ(r.exit_code, 101);
}

}  // namespace
