// The run-time error stop: its report, what output precedes it, and the
// exit codes, on a pipe. The addresses vary from build to build, so the
// report is checked by its layout.

#include <signal.h>
#include <sys/resource.h>

#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "environment.hpp"
#include "report.hpp"
#include "run_program.hpp"
#include "stops.hpp"

namespace {

using testing_support::is_report;
using testing_support::report_address;
using testing_support::report_around;
using testing_support::run_program;
using testing_support::RunOptions;

std::string report_of(const std::string& output)
{
    std::size_t at = output.find("Runtime error ");
    return at == std::string::npos ? "" : output.substr(at);
}

// The report of a run whose only output before it is "stop: ".
std::string report_after_prompt(const std::string& output) { return report_around(output, "stop: "); }

// In the sanitizer build these stops are the sanitizer's own: it checks
// every integer division and every load through a pointer and stops at a
// zero divisor or a nil pointer before the processor's fault could reach
// the runtime, and its new and delete take the place of the runtime's heap.
bool stopped_by_the_sanitizer(Stop how)
{
    return testing_support::sanitizer_build &&
           (how == Stop::integer_division || how == Stop::nil_pointer || how == Stop::foreign_delete ||
            how == Stop::aligned_heap_exhausted);
}

struct StopCase {
    Stop how;
    int exit_code;
};

TEST(Stops, ReportAndExitCode)
{
    const StopCase cases[] = {
        {Stop::error_200, 200},
        {Stop::integer_division, 200},
        {Stop::real_division, 200},
        {Stop::real_overflow, 205},
        {Stop::invalid_real, 207},      // 0 / 0
        {Stop::root_of_negative, 207},  // the square root of -1
        {Stop::nil_pointer, 216},
        {Stop::foreign_delete, 204},    // freeing a block the heap did not supply
        {Stop::missing_file, 2},        // reset of a missing file
        {Stop::trap, 217},              // any other processor fault: an illegal instruction
        {Stop::aligned_heap_exhausted, 203},
    };
    for (const StopCase& c : cases) {
        if (stopped_by_the_sanitizer(c.how)) continue;
        SCOPED_TRACE(number_of(c.how));
        testing_support::TempDir dir;
        auto r = run_program(STOPS_PATH, RunOptions{.input = line_of(c.how), .directory = dir.path()});
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_TRUE(is_report(report_after_prompt(r.output), c.exit_code)) << r.output;
    }
    // A word where a number is read.
    auto r = run_program(STOPS_PATH, RunOptions{.input = "x\n"});
    EXPECT_EQ(r.exit_code, 106);
    EXPECT_TRUE(is_report(report_after_prompt(r.output), 106)) << r.output;
}

// A parent may start a program with the fault signals blocked; each fault
// is still the runtime's stop with its report, not the end of the process.
TEST(Stops, FaultsReportedWhenTheParentBlocksTheirSignals)
{
    SKIP_WITHOUT_SIGNAL_MASKS();
    const StopCase cases[] = {
        {Stop::integer_division, 200},   // SIGFPE
        {Stop::nil_pointer, 216},        // SIGSEGV
        {Stop::endless_recursion, 202},  // SIGSEGV on the stack's guard page
        {Stop::trap, 217},               // SIGILL
    };
    for (const StopCase& c : cases) {
        if (stopped_by_the_sanitizer(c.how)) continue;
        SCOPED_TRACE(number_of(c.how));
        auto r = run_program(STOPS_PATH,
                             RunOptions{.input = line_of(c.how), .blocked_signals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL}});
        EXPECT_EQ(r.exit_code, c.exit_code) << "signal " << r.signal;
        EXPECT_TRUE(is_report(report_after_prompt(r.output), c.exit_code)) << r.output.substr(0, 2000);
    }
}

// The back-trace names the routines from the one that failed outward to
// main, each with its line and its file relative to the project.
TEST(Stops, BackTraceNamesRoutinesAndLines)
{
    auto r = run_program(STOPS_PATH, RunOptions{.input = line_of(Stop::error_200)});
    std::regex lines("Runtime error 200 at (" + report_address + ")\r\n"
                     "  \\1  STOP\\(int\\),  line [0-9]+ of tests/test_programs/stops\\.cpp\r\n"
                     "  " + report_address + "  main,  line [0-9]+ of tests/test_programs/stops\\.cpp\r\n\r\n");
    EXPECT_TRUE(std::regex_match(report_of(r.output), lines)) << r.output;
}

// HALVE and REMAINDER are compiled into STOP, so one code address stands
// for three routines; each has its line, the innermost first.
TEST(Stops, BackTraceNamesInlinedRoutines)
{
    SKIP_WITHOUT_DIVISION_FAULTS();
    auto r = run_program(STOPS_PATH, RunOptions{.input = line_of(Stop::inlined_division)});
    EXPECT_EQ(r.exit_code, 200);
    std::string report = report_after_prompt(r.output);
    std::regex lines("Runtime error 200 at (" + report_address + ")\r\n"
                     "  \\1  REMAINDER\\(int\\),  line 31 of tests/test_programs/stops\\.cpp\r\n"
                     "  \\1  HALVE\\(int\\),  line 33 of tests/test_programs/stops\\.cpp\r\n"
                     "  \\1  STOP\\(int\\),  line 85 of tests/test_programs/stops\\.cpp\r\n"
                     "  " + report_address + "  main,  line [0-9]+ of tests/test_programs/stops\\.cpp\r\n\r\n");
    EXPECT_TRUE(std::regex_match(report, lines)) << r.output;
}

TEST(Stops, StackOverflowIsReportedWithItsCallers)
{
    auto r = run_program(STOPS_PATH, RunOptions{.input = line_of(Stop::endless_recursion)});
    EXPECT_EQ(r.exit_code, 202);
    std::string report = report_of(r.output);
    EXPECT_TRUE(is_report(report, 202)) << report.substr(0, 500);
    // On a pipe: the error line, the error address and 257 callers at most.
    int lines = 0;
    for (char ch : report) lines += ch == '\n';
    EXPECT_EQ(lines, 1 + 1 + 257 + 1);
    EXPECT_NE(report.find("ENDLESS(int),  line"), std::string::npos);
}

TEST(Stops, HeapExhaustionUnderAMemoryLimit)
{
    SKIP_WITHOUT_ADDRESS_SPACE_LIMITS();
    auto r = run_program(STOPS_PATH, RunOptions{.input = line_of(Stop::heap_exhausted), .limits = {{RLIMIT_AS, 256u << 20}}});
    EXPECT_EQ(r.exit_code, 203);
    EXPECT_TRUE(is_report(report_after_prompt(r.output), 203)) << r.output;
}

// The nothrow forms of new, the aligned ones too, give nullptr where the
// others stop with 203; an over-aligned block lies at its alignment.
TEST(Stops, NothrowNewGivesNullAndTheProgramGoesOn)
{
    SKIP_WITHOUT_THE_RUNTIMES_HEAP();
    auto r = run_program(STOPS_PATH, RunOptions{.input = line_of(Stop::nothrow_new)});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, "stop: null null aligned\r\ndone\r\n");
}

TEST(Stops, HaltWritesNoReport)
{
    auto r = run_program(STOPS_PATH, RunOptions{.input = line_of(Stop::halt)});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.output, "stop: ");
}

TEST(Stops, NormalEndPassesEverythingOn)
{
    auto r = run_program(STOPS_PATH, RunOptions{.input = line_of(Stop::echo_lines) + "first line\r\n\xA0\x9F\n\n"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, "stop: first line\r\n\xA0\x9F\r\ndone\r\n");
}

// On a pipe each stream passes on full buffers only, so a report longer
// than its buffer can begin before the last of the output; together they
// hold every byte of both.
TEST(Stops, OutputAndReportEachPassOnFullBuffers)
{
    auto r = run_program(STOPS_PATH, RunOptions{.input = line_of(Stop::output_then_error)});
    EXPECT_EQ(r.exit_code, 200);
    std::string output = "stop: ";
    for (int i = 0; i < 1000; ++i) output += "0123456789";
    // The report comes after every full buffer of output, and the output
    // is whole around it.
    EXPECT_TRUE(is_report(report_around(r.output, output), 200)) << r.output;
}

}  // namespace
