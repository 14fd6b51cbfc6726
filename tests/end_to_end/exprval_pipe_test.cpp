// The calculator as a user runs it, with its input on a pipe: the whole
// dialogue byte for byte, the lines that are no expression, long lines,
// and the stops. On a pipe the typed line is not echoed by a terminal, so
// each result line follows its prompt on the same output line.

#include <sys/resource.h>

#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "environment.hpp"
#include "report.hpp"
#include "run_program.hpp"

namespace {

using testing_support::crlf;
using testing_support::is_report;
using testing_support::report_address;
using testing_support::report_around;
using testing_support::run_program;
using testing_support::RunOptions;

const std::string banner = crlf(
    "KALKULACKA\n"
    "Vstupni vyraz muze obsahovat tyto znaky: 0..9 + - * / {} [] ()\n"
    "Program bezi v nekonecne smycce do vlozeni prazdneho vyrazu,\n"
    "tj. skonci, stisknemte-li ENTER, aniz cokoli zadate.\n"
    "!! Symbol / znaci celociselne deleni. !!\n"
    "Pocita se v rozsahu longint.\n"
    "Vypocet je zalozen na obracenem polskem zapisu.\n");
const std::string prompt = "Zadejte vyraz: ";

struct Line {
    std::string input;
    std::string result;  // what follows the prompt, without the line end
};

// The lines typed, each ended by CR LF, and then an empty line.
std::string input_of(const std::vector<Line>& lines)
{
    std::string input;
    for (const Line& l : lines) input += l.input + "\r\n";
    return input + "\r\n";
}

std::string output_of(const std::vector<Line>& lines)
{
    std::string output = banner;
    for (const Line& l : lines) output += prompt + l.result + "\r\n";
    return output + prompt;
}

TEST(ExprvalPipe, WholeTranscript)
{
    auto r = run_program(EXPRVAL_PATH, RunOptions{.input = "1+2*3\r\n(5-3)*2\r\n-7/2\r\n\r\n"});
    EXPECT_EQ(r.output, banner +
                            "Zadejte vyraz: 1+2*3 = 7\r\n"
                            "Zadejte vyraz: (5-3)*2 = 4\r\n"
                            "Zadejte vyraz: -7/2 = -3\r\n"
                            "Zadejte vyraz: ");
    EXPECT_EQ(r.exit_code, 0);
}

// Written to a pipe, the control bytes of an echoed line stay as they are.
TEST(ExprvalPipe, ControlBytesUnchanged)
{
    auto r = run_program(EXPRVAL_PATH, RunOptions{.input = "1\x1b[A\x01\x7f" "2\r\n\r\n"});
    EXPECT_EQ(r.output, banner + "Zadejte vyraz: 1\x1b[A\x01\x7f" "2 = chybny vyraz\r\nZadejte vyraz: ");
    EXPECT_EQ(r.exit_code, 0);
}

// A standard input left non-blocking, its lines arriving a few bytes at a
// time: the program waits for each line as on a blocking pipe.
TEST(ExprvalPipe, InputFedSlowly)
{
    const std::string input = "1+2*3\r\n(5-3)*2\r\n{[-7/2]}\r\n123456789*9\r\n\r\n";
    auto blocking = run_program(EXPRVAL_PATH, RunOptions{.input = input});
    auto r = run_program(EXPRVAL_PATH, RunOptions{.input = input, .slow_non_blocking = true});
    EXPECT_EQ(r.output, blocking.output);
    EXPECT_EQ(r.exit_code, 0);
}

// The end of the input ends the dialogue as an empty line does, and a line
// may end in CR LF, LF or CR alone.
TEST(ExprvalPipe, EndOfInputAndLineEnds)
{
    const std::string one = banner + prompt + "1+1 = 2\r\n" + prompt;
    const std::string two = banner + prompt + "1+1 = 2\r\n" + prompt + "2*3 = 6\r\n" + prompt;
    struct Case {
        std::string input;
        std::string output;
    } cases[] = {
        {"", banner + prompt},
        {"1+1", one},
        {"1+1\n", one},
        {"1+1\r\n", one},
        {"1+1\n2*3\n", two},
        {"1+1\r2*3\r", two},
        {"1+1\r\n2*3\r\n\r\n4\r\n", two},
        {"1+1\x1A" "2*3\r\n", one},
    };
    for (const Case& c : cases) {
        auto r = run_program(EXPRVAL_PATH, RunOptions{.input = c.input});
        EXPECT_EQ(r.output, c.output) << c.input;
        EXPECT_EQ(r.exit_code, 0) << c.input;
    }
}

TEST(ExprvalPipe, ResultLines)
{
    const std::vector<Line> lines = {
        {"8-3-2", "8-3-2 = 3"},
        {"8/4/2", "8/4/2 = 1"},
        {"10-(5-3)*2", "10-(5-3)*2 = 6"},
        {"(5-3)/(4-2)", "(5-3)/(4-2) = 1"},
        {"[{(2+3)}]*4", "[{(2+3)}]*4 = 20"},
        {"1+[2*{3-4}]/(5)", "1+[2*{3-4}]/(5) = 1"},
        {"100/7*7", "100/7*7 = 98"},
        {"7/-2", "7/-2 = -3"},
        {"2--3", "2--3 = 5"},
        {"2147483647+1", "2147483647+1 = -2147483648"},
        {"65536*65536", "65536*65536 = 0"},
        {"-2147483648/-1", "-2147483648/-1 = -2147483648"},
        {"4294967296", "4294967296 = 0"},
        {"99999999999999999999+1", "99999999999999999999+1 = 1"},
        {"12 34", "12 34 = 1234"},
        {" 12 + 7 ", " 12 + 7  = 19"},
        {"(1)(2)", "(1)(2) = 2"},
        {"(1+2)-3", "(1+2)-3 = -3"},
        {"soucet 1 a 2: 1+2.", "soucet 1 a 2: 1+2. = 123"},
        {"\t\xA0\xFF" "6*7",
         "\t\xA0\xFF" "6*7 = 42"},
    };
    auto r = run_program(EXPRVAL_PATH, RunOptions{.input = input_of(lines)});
    EXPECT_EQ(r.output, output_of(lines));
    EXPECT_EQ(r.exit_code, 0);
}

// A line that is no complete expression is echoed and answered with
// "chybny vyraz", and the next line is read as usual.
TEST(ExprvalPipe, IncompleteLinesGoOn)
{
    std::vector<Line> lines;
    // clang-format off
    for (const char* text : {
             "   ", "abc", "-", "+", "()",           // no value at all
             "*2", "2*", "5*-", "1**2", "1+*2",      // an operator lacks an operand
             "(1+)(2*3)", "*1(2)", "1(2)*",          // ... beside a bracket group
             ")", "1)", "(1+2))", "1)+(2",           // a closing bracket unmatched
             "(", "(1", "1(2", "((1)", "2*(3",       // an opening bracket never closed
         }) {
    // clang-format on
        lines.push_back({text, std::string(text) + " = chybny vyraz"});
        lines.push_back({"2*3", "2*3 = 6"});
    }
    auto r = run_program(EXPRVAL_PATH, RunOptions{.input = input_of(lines)});
    EXPECT_EQ(r.output, output_of(lines));
    EXPECT_EQ(r.exit_code, 0);
}

// The echo and " = " are out before the evaluation divides by zero; the
// report is all that follows them, and nothing after that line is read.
TEST(ExprvalPipe, DivisionByZeroAfterEcho)
{
    for (const char* line : {"7/0", "1+7/(3-3)", "0/0"}) {
        auto r = run_program(EXPRVAL_PATH, RunOptions{.input = "1+1\r\n" + std::string(line) + "\r\n5\r\n\r\n"});
        EXPECT_EQ(r.exit_code, 200) << line;
        std::string report = report_around(r.output, banner + prompt + "1+1 = 2\r\n" + prompt + line + " = ");
        EXPECT_TRUE(is_report(report, 200)) << r.output;
    }
}

// PROVED, where the division stops, is compiled into VYCISLI: the report
// still names both, each with its own line, at the one address of their code.
TEST(ExprvalPipe, ReportNamesTheChain)
{
    auto r = run_program(EXPRVAL_PATH, RunOptions{.input = "7/0\r\n"});
    std::string report = report_around(r.output, banner + prompt + "7/0 = ");
    std::regex lines("Runtime error 200 at (" + report_address + ")\r\n"
                     "  \\1  exprval::PROVED\\(int, int, unsigned char\\),  line 294 of exprval/exprval\\.cpp\r\n"
                     "  \\1  exprval::VYCISLI\\(exprval::TSEZNAM\\*\\),  line 312 of exprval/exprval\\.cpp\r\n"
                     "  " + report_address + "  main,  line 46 of exprval/main\\.cpp\r\n\r\n");
    EXPECT_TRUE(std::regex_match(report, lines)) << r.output;
}

// Far more than 255 characters of the expression, and far more that are
// removed before the tokens are read.
TEST(ExprvalLongLines, Of20000Characters)
{
    std::string sum;
    for (int i = 0; i < 9999; ++i) sum += "1+";
    sum += "1 ";  // 20,000 characters, the last a blank the echo keeps
    std::string spaced = "7" + std::string(19997, 'x') + "-2";
    std::string digits = std::string(19999, '0') + "9";
    ASSERT_EQ(sum.size(), 20000u);
    ASSERT_EQ(spaced.size(), 20000u);
    const std::vector<Line> lines = {
        {sum, sum + " = 10000"},
        {spaced, spaced + " = 5"},
        {digits, digits + " = 9"},
    };
    auto r = run_program(EXPRVAL_PATH, RunOptions{.input = input_of(lines)});
    EXPECT_EQ(r.output, output_of(lines));
    EXPECT_EQ(r.exit_code, 0);
}

// A line longer than the memory left for it stops the program with the
// heap's run-time error, not with a crash.
TEST(ExprvalStops, HeapExhaustion)
{
    SKIP_WITHOUT_ADDRESS_SPACE_LIMITS();
    std::string line(64u << 20, '1');
    auto r = run_program(EXPRVAL_PATH, RunOptions{.input = line + "\r\n", .limits = {{RLIMIT_AS, 32u << 20}}});
    EXPECT_EQ(r.exit_code, 203);
    EXPECT_TRUE(is_report(report_around(r.output, banner + prompt), 203)) << r.output.substr(0, 2000);
}

// Each operator of 1-1-1-... is one level of the evaluation's recursion; on
// a small stack the line is too deep for it.
TEST(ExprvalStops, RecursionTooDeep)
{
    SKIP_WITHOUT_STACK_LIMITS();
    std::string line = "1";
    for (int i = 0; i < 10000; ++i) line += "-1";
    auto r = run_program(EXPRVAL_PATH, RunOptions{.input = line + "\r\n", .limits = {{RLIMIT_STACK, 128u << 10}}});
    EXPECT_EQ(r.exit_code, 202);
    std::string report = report_around(r.output, banner + prompt + line + " = ");
    EXPECT_TRUE(is_report(report, 202)) << r.output.substr(r.output.size() - 3000);
    EXPECT_NE(report.find("VYCISLI"), std::string::npos);
}

}  // namespace
