// The run-time error stop: its report, what output precedes it, and the
// exit codes, on a pipe. The addresses vary from build to build, so the
// report is checked by its layout.

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ending_signals.hpp"
#include "environment.hpp"
#include "report.hpp"
#include "run_program.hpp"
#include "stops.hpp"

namespace {

using testing_support::is_report;
using testing_support::report_address;
using testing_support::report_around;
using testing_support::run_program;
using testing_support::RunningProgram;
using testing_support::RunOptions;

std::string report_of(const std::string& output)
{
    std::size_t at = output.find("Runtime error ");
    return at == std::string::npos ? "" : output.substr(at);
}

// The report of a run whose only output before it is "stop: ".
std::string report_after_prompt(const std::string& output) { return report_around(output, "stop: "); }

// A back-trace line at the address `at` in `routine` of the stops program,
// both as regular expressions.
std::string stops_line(const std::string& at, const std::string& routine)
{
    return "  " + at + "  " + routine + ",  line [0-9]+ of tests/test_programs/stops\\.cpp\r\n";
}

// The whole report of error `number` raised in STOP, which main called.
std::regex report_from_stop(int number)
{
    return std::regex("Runtime error " + std::to_string(number) + " at (" + report_address + ")\r\n" +
                      stops_line("\\1", "STOP\\(int\\)") + stops_line(report_address, "main") + "\r\n");
}

// In the sanitizer build these stops are the sanitizer's own: it checks
// every integer division and every load through a pointer and stops at a
// zero divisor or a nil pointer before the processor's fault could reach
// the runtime, and its new and delete take the place of the runtime's heap.
bool stopped_by_the_sanitizer(Stop how)
{
    return testing_support::sanitizer_build && (how == Stop::integer_division || how == Stop::nil_pointer ||
                                                how == Stop::foreign_delete || how == Stop::aligned_heap_exhausted);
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

// Inside the guard floating-point operations give IEEE results; after it
// a division by zero stops with 200.
TEST(Stops, IeeeResultsOnlyInsideTheGuard)
{
    testing_support::TempDir dir;
    auto r = run_program(STOPS_PATH, RunOptions{.input = line_of(Stop::ieee_results), .directory = dir.path()});
    EXPECT_EQ(r.exit_code, 200);
    EXPECT_TRUE(is_report(report_around(r.output, "stop: IEEE "), 200)) << r.output;
}

// A parent may start a program with the fault signals blocked; each fault
// is still the runtime's stop with its report, not the end of the process.
TEST(Stops, FaultsWithSignalsBlocked)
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
TEST(Stops, TraceNamesRoutinesAndLines)
{
    auto r = run_program(STOPS_PATH, RunOptions{.input = line_of(Stop::error_200)});
    EXPECT_TRUE(std::regex_match(report_of(r.output), report_from_stop(200))) << r.output;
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
                     "  \\1  REMAINDER\\(int\\),  line 37 of tests/test_programs/stops\\.cpp\r\n"
                     "  \\1  HALVE\\(int\\),  line 39 of tests/test_programs/stops\\.cpp\r\n"
                     "  \\1  STOP\\(int\\),  line 107 of tests/test_programs/stops\\.cpp\r\n"
                     "  " + report_address + "  main,  line [0-9]+ of tests/test_programs/stops\\.cpp\r\n\r\n");
    EXPECT_TRUE(std::regex_match(report, lines)) << r.output;
}

// A stack overflow is reported with its callers.
TEST(Stops, StackOverflowWithCallers)
{
    auto r = run_program(STOPS_PATH, RunOptions{.input = line_of(Stop::endless_recursion)});
    EXPECT_EQ(r.exit_code, 202);
    std::string report = report_of(r.output);
    EXPECT_TRUE(is_report(report, 202)) << report.substr(0, 500);
    // On a pipe: the error line, the error address and 257 callers at most.
    int lines = 0;
    for (char ch : report) lines += ch == '\n';
    EXPECT_EQ(lines, 1 + 1 + 257 + 1);
    // ENDLESS is never compiled into itself, so each line is a frame of its
    // own, all of them ENDLESS's: the walk went 258 frames deep.
    report = report_after_prompt(r.output);
    std::size_t from = report.find("\r\n") + 2;
    for (int i = 0; i < 1 + 257; ++i) {
        std::size_t end = report.find("\r\n", from);
        ASSERT_NE(end, std::string::npos);
        EXPECT_NE(report.substr(from, end - from).find("  ENDLESS(int),  line "), std::string::npos) << i;
        from = end + 2;
    }
}

// A refused request is reported where the program asked for it: the
// report starts in STOP, at its new, not in the runtime's heap.
TEST(Stops, HeapExhaustionUnderLimit)
{
    SKIP_WITHOUT_ADDRESS_SPACE_LIMITS();
    auto r = run_program(STOPS_PATH,
                         RunOptions{.input = line_of(Stop::heap_exhausted), .limits = {{RLIMIT_AS, 256u << 20}}});
    EXPECT_EQ(r.exit_code, 203);
    EXPECT_TRUE(std::regex_match(report_after_prompt(r.output), report_from_stop(203))) << r.output;
}

// A request larger than any heap stops with 203, reported in STOP at its
// new, for each form of new: a single object, an array of an over-aligned
// type, and the largest size of all, which the heap's own header added to
// it must not turn into a small block.
TEST(Stops, TooLargeReportedAtNew)
{
    SKIP_WITHOUT_THE_RUNTIMES_HEAP();
    for (Stop how : {Stop::vast_object, Stop::aligned_heap_exhausted, Stop::largest_request}) {
        SCOPED_TRACE(number_of(how));
        auto r = run_program(STOPS_PATH, RunOptions{.input = line_of(how)});
        EXPECT_EQ(r.exit_code, 203);
        EXPECT_TRUE(std::regex_match(report_after_prompt(r.output), report_from_stop(203))) << r.output;
    }
}

// The nothrow forms of new, of a single object, an array and an aligned
// array, give nullptr where the others stop with 203, and every form does
// for each of the largest sizes; an over-aligned block lies at its
// alignment.
TEST(Stops, NothrowNewGivesNull)
{
    SKIP_WITHOUT_THE_RUNTIMES_HEAP();
    auto r = run_program(STOPS_PATH, RunOptions{.input = line_of(Stop::nothrow_new)});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, "stop: null null null null aligned\r\ndone\r\n");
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
    // Outputs around the buffer's size: what the last full buffer leaves,
    // down to one byte, goes out at the end.
    for (std::size_t length : {255u, 256u, 257u, 513u}) {
        const std::string line(length - 14, 'x');  // "stop: " line CR LF "done" CR LF
        auto r = run_program(STOPS_PATH, RunOptions{.input = line_of(Stop::echo_lines) + line + "\n\n"});
        EXPECT_EQ(r.exit_code, 0) << length;
        EXPECT_EQ(r.output, "stop: " + line + "\r\ndone\r\n") << length;
    }
}

// On a pipe each stream passes on full buffers only, so a report longer
// than its buffer can begin before the last of the output; together they
// hold every byte of both.
TEST(Stops, FullBuffersEachPassOn)
{
    auto r = run_program(STOPS_PATH, RunOptions{.input = line_of(Stop::output_then_error)});
    EXPECT_EQ(r.exit_code, 200);
    std::string output = "stop: ";
    for (int i = 0; i < 1000; ++i) output += "0123456789";
    // The report comes after every full buffer of output, and the output
    // is whole around it.
    EXPECT_TRUE(is_report(report_around(r.output, output), 200)) << r.output;
}

// abort and a failed assert end the program by SIGABRT, as without the
// runtime (on Windows with abort's exit code 3), but after the output.
TEST(Stops, AbortPassesTheOutputOn)
{
    const struct {
        Stop how;
        const char* output;
    } cases[] = {{Stop::abort_after_output, "stop: aborted"}, {Stop::failed_assert, "stop: asserted"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(number_of(c.how));
        auto r = run_program(STOPS_PATH, RunOptions{.input = line_of(c.how)});
        if (testing_support::under_wine) {
            EXPECT_EQ(r.exit_code, 3);
        } else {
            EXPECT_EQ(r.signal, SIGABRT);
        }
        EXPECT_EQ(r.output, c.output);
    }
}

// An exception that no handler takes stops the program with 217; the
// back-trace starts in the routine that threw it, or that threw it on
// again, and the exception's own text, when it has one, follows the
// report's first line.
TEST(Stops, UncaughtReportedAtThrow)
{
    const struct {
        Stop how;
        std::string text;  // the line after the report's first, as a regular expression
        std::vector<std::string> trace;  // the routines of the back-trace from the first
    } cases[] = {
        {Stop::uncaught_exception, "the stop was asked for\r\n", {"THROW\\(int\\)", "STOP\\(int\\)", "main"}},
        // A thrown number has no text of its own, and an empty text no line.
        {Stop::uncaught_other_throw, "", {"THROW\\(int\\)", "STOP\\(int\\)", "main"}},
        {Stop::uncaught_empty_text, "", {"THROW\\(int\\)", "STOP\\(int\\)", "main"}},
        // Caught in STOP and thrown on there.
        {Stop::uncaught_rethrow, "the stop was asked for\r\n", {"STOP\\(int\\)", "main"}},
    };
    const std::string head = "Runtime error 217 at (" + report_address + ")\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(number_of(c.how));
        auto r = run_program(STOPS_PATH, RunOptions{.input = line_of(c.how)});
        if (c.how == Stop::uncaught_rethrow && !testing_support::rethrow_without_handler_terminates) {
            // An abort, with abort's exit code, after the output.
            EXPECT_EQ(r.exit_code, 3);
            EXPECT_EQ(r.output, "stop: thrown");
            continue;
        }
        EXPECT_EQ(r.exit_code, 217);
        const std::string report = report_around(r.output, "stop: thrown");
        if (testing_support::sanitizer_build) {
            // The sanitizer build links the C++ library dynamically, where
            // the addresses the program has of the library's throw routines
            // are not those the library runs them at: the trace begins
            // inside the library, and the routine that threw follows.
            EXPECT_TRUE(std::regex_search(report, std::regex("^" + head + c.text + "  \\$"))) << r.output;
            EXPECT_TRUE(std::regex_search(report, std::regex(stops_line(report_address, c.trace.front())))) << r.output;
            continue;
        }
        std::string trace = stops_line("\\1", c.trace.front());
        for (std::size_t i = 1; i < c.trace.size(); ++i) trace += stops_line(report_address, c.trace[i]);
        EXPECT_TRUE(std::regex_match(report, std::regex(head + c.text + trace + "\r\n"))) << r.output;
    }
}

// Whether the stops program, given Stop::wait_after_output in `directory`,
// has begun to wait: it says so with the file "ready".
bool began_to_wait(const std::string& directory)
{
    const std::string ready = directory + "/ready";
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (access(ready.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < until) usleep(5000);
    return access(ready.c_str(), F_OK) == 0;
}

// Every signal whose default action ends a process ends the program by that
// signal, with its output passed on: here the output is still in its
// buffer, as the program waits for input on a pipe.
TEST(Stops, EndingSignalPassesOutput)
{
    SKIP_WITHOUT_POSIX_SIGNALS();
    for (int s : testing_support::ending_signals()) {
        testing_support::TempDir dir;
        RunningProgram p(STOPS_PATH, RunOptions{.directory = dir.path()});
        ASSERT_TRUE(p.send(line_of(Stop::wait_after_output)));
        ASSERT_TRUE(began_to_wait(dir.path())) << "signal " << s;
        kill(p.pid(), s);
        auto r = p.finish();
        EXPECT_EQ(r.signal, s) << strsignal(s);
        EXPECT_EQ(r.output, "stop: waiting") << strsignal(s);
    }
}

// A signal the program was started with ignored, as nohup starts it with
// SIGHUP, stays ignored: sent while the program waits, it ends nothing.
TEST(Stops, IgnoredSignalStaysIgnored)
{
    SKIP_WITHOUT_POSIX_SIGNALS();
    for (int s : {SIGHUP, SIGINT, SIGTERM, SIGUSR1, SIGRTMIN, SIGRTMAX}) {
        testing_support::TempDir dir;
        RunningProgram p(STOPS_PATH, RunOptions{.directory = dir.path(), .ignored_signals = {s}});
        ASSERT_TRUE(p.send(line_of(Stop::wait_after_output)));
        ASSERT_TRUE(began_to_wait(dir.path())) << "signal " << s;
        kill(p.pid(), s);
        ASSERT_TRUE(p.send("1\n"));
        auto r = p.finish();
        EXPECT_EQ(r.signal, 0) << strsignal(s);
        EXPECT_EQ(r.exit_code, 0) << strsignal(s);
        EXPECT_EQ(r.output, "stop: waitingdone\r\n") << strsignal(s);
    }
}

}  // namespace
