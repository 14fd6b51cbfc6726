// The plain-mode programs as a user runs them: input on a pipe, output
// compared byte for byte, and their exit codes.

#include <string>

#include <gtest/gtest.h>

#include "environment.hpp"
#include "run_program.hpp"

namespace {

using testing_support::crlf;
using testing_support::run_program;
using testing_support::RunOptions;

TEST(Powser, WholeTable)
{
    const char* values[] = {
        "-7.72785889528546E-007", "-5.49438378725047E-006", " 1.14036721652545E-006", " 2.82715144909698E-006",
        " 5.94308655503729E-006", "-1.12206018715543E-006", "-2.21652658744866E-006", "-4.03236239539649E-006",
        " 6.46649737837943E-006", " 7.49837995749677E-007", "-4.46254530261193E-003", "-1.06032021761786E-002",
        "-5.54661269155443E+000", "-1.93516377966613E+001", "-5.00485541143722E+002", " 5.41239681503949E+004",
        "-2.21808390526156E+005", " 6.98535482160581E+006", " 2.04205556132905E+008", "-7.41588210982508E+009",
    };
    std::string expected;
    for (int i = 1; i <= 20; ++i) expected += "sin(" + std::to_string(i) + "*PI) = " + values[i - 1] + "\r\n";
    auto r = run_program(POWSER_PATH);
    EXPECT_EQ(r.output, expected);
    EXPECT_EQ(r.exit_code, 0);
}

TEST(Stackloop, OneLine)
{
    auto r = run_program(STACKLOOP_PATH);
    EXPECT_EQ(r.output, "Faktori\xA0l 5 je 120\r\n");
    EXPECT_EQ(r.exit_code, 0);
}

TEST(Deeprec, TraceAndBothResults)
{
    auto r = run_program(DEEPREC_PATH);
    EXPECT_EQ(r.exit_code, 0);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = r.output.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(r.output.substr(start, end - start));
    }
    EXPECT_EQ(start, r.output.size()) << "every line ends with CR LF";
    ASSERT_EQ(lines.size(), 2435u);
    EXPECT_EQ(lines[0], "V\xECpo\x9F" "et Ackermannovy funkce A(3, 3) tabelac\xA1");
    EXPECT_EQ(lines[1], "a(3,3) = m=3 n=3");
    const char* early[] = {"m=3 n=2", "m=3 n=1", "m=3 n=0", "m=2 n=1", "m=2 n=0", "m=1 n=1",
                           "m=1 n=0", "m=0 n=1", "m=0 n=2", "m=1 n=3", "m=1 n=2"};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(lines[2 + i], early[i]);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(lines[2427 + i], "m=0 n=" + std::to_string(55 + i));
    EXPECT_EQ(lines[2433], "61");
    EXPECT_EQ(lines[2434], "at(3,3) = 61");
}

const std::string bisect_prompt = "zadej \x9F\xA1slo: (0 nebo z\xA0porn\x82 \x9F\xA1slo = konec) ";
const std::string bisect_array = "7 12 18 24 28 34 37 44 47 53 58 61 67 71 79 \r\n";

// Each query's answer follows the prompt on its line: the user's typing is
// not part of the output.
std::string bisect_transcript(std::initializer_list<const char*> answers)
{
    std::string t = bisect_array;
    for (const char* a : answers) t += bisect_prompt + a + "\r\n";
    return t + bisect_prompt;
}

// An output pipe left non-blocking and read slowly is full again and again;
// the program waits for room and loses no byte.
TEST(Deeprec, NonBlockingOutputReadSlowly)
{
    auto blocking = run_program(DEEPREC_PATH);
    auto r = run_program(DEEPREC_PATH, RunOptions{.slow_non_blocking = true});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output.size(), blocking.output.size());
    EXPECT_TRUE(r.output == blocking.output);
}

TEST(Bisect, Dialogue)
{
    struct Case {
        const char* input;
        std::string output;
    };
    const Case cases[] = {
        {"18\n19\n0\n", bisect_transcript({"3", "0"})},
        {"7\n18\n61\n79\n-1\n", bisect_transcript({"1", "3", "12", "15"})},
        {"1\n6\n80\n8\n19\n78\n1000\n0\n", bisect_transcript({"0", "0", "0", "0", "0", "0", "0"})},
        // Two numbers on a line: the first counts; blank lines are passed over.
        {"18 61\n\n  \n24\r\n0\n", bisect_transcript({"3", "4"})},
        // The end of input reads as 0.
        {"44\n", bisect_transcript({"8"})},
        {"", bisect_transcript({})},
        {"$12\n0x2C\n0", bisect_transcript({"3", "8"})},
    };
    for (const Case& c : cases) {
        auto r = run_program(BISECT_PATH, RunOptions{.input = c.input});
        EXPECT_EQ(r.output, c.output) << c.input;
        EXPECT_EQ(r.exit_code, 0) << c.input;
    }
}

// A word instead of a number stops with error 106.
TEST(Bisect, WordStopsWith106)
{
    auto r = run_program(BISECT_PATH, RunOptions{.input = "18\nabc\n7\n"});
    EXPECT_EQ(r.exit_code, 106);
    std::string before = bisect_array + bisect_prompt + "3\r\n" + bisect_prompt;
    ASSERT_EQ(r.output.substr(0, before.size()), before);
    EXPECT_EQ(r.output.substr(before.size(), 21), "Runtime error 106 at ");
}

// A program started without a standard descriptor finds it as closed as it
// was: writing a closed output stops with 101, reading a closed input with
// 6, and a program that reads nothing runs to its end without input.
TEST(Programs, StartWithoutDescriptors)
{
    struct Case {
        const char* program;
        std::vector<int> closed;
        int exit_code;
    };
    const Case cases[] = {
        {POWSER_PATH, {1}, 101},     {STACKLOOP_PATH, {1}, 101}, {DEEPREC_PATH, {1}, 101},
        {BISECT_PATH, {1}, 101},     {QUEENS_PATH, {1}, 101},    {EXPRVAL_PATH, {1}, 101},
        {POWSER_PATH, {0}, 0},       {DEEPREC_PATH, {0}, 0},     {BISECT_PATH, {0}, 6},
        {QUEENS_PATH, {0}, 6},       {EXPRVAL_PATH, {0}, 6},     {BISECT_PATH, {0, 1}, 6},
        {EXPRVAL_PATH, {0, 1}, 101}, {STACKLOOP_PATH, {2}, 0},   {DEEPREC_PATH, {0, 1, 2}, 101},
    };
    for (const Case& c : cases) {
        // wine, itself a program of this system, hands a Windows program
        // started without its input a handle whose reads fail with an error
        // of no failure code of its own (162).
        if (testing_support::under_wine && c.closed != std::vector<int>{1}) continue;
        SCOPED_TRACE(testing::PrintToString(c.closed) + " " + c.program);
        auto r = run_program(c.program, RunOptions{.closed_descriptors = c.closed});
        EXPECT_EQ(r.exit_code, c.exit_code);
    }
}

// On a full disk, and on a pipe whose reader went away: a write to a closed
// pipe is a refused write, not a signal that ends the program.
TEST(Programs, UnwritableOutputIs101)
{
    for (const char* program : {POWSER_PATH, STACKLOOP_PATH, DEEPREC_PATH, BISECT_PATH}) {
        auto r = run_program(program, RunOptions{.output_file = "/dev/full"});
        EXPECT_EQ(r.exit_code, 101) << program;
        r = run_program(program, RunOptions{.output_unread = true});
        EXPECT_EQ(r.exit_code, 101) << program << ", signal " << r.signal;
    }
}

}  // namespace
