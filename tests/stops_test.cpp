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
#include <string_view>

#include <gtest/gtest.h>

#include "report.hpp"
#include "run_program.hpp"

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

struct StopCase {
    const char* how;
    int exit_code;
};

TEST(Stops, ReportAndExitCode)
{
    const StopCase cases[] = {
        {"1", 200},   // run_error(200)
        {"2", 200},   // integer division by zero
        {"3", 200},   // floating-point division by zero
        {"4", 205},   // floating-point overflow
        {"5", 207},   // invalid operation: 0 / 0
        {"6", 207},   // invalid operation: square root of -1
        {"7", 216},   // nil pointer
        {"10", 204},  // freeing a block the heap did not supply
        {"12", 2},    // reset of a missing file
        {"16", 217},  // any other processor fault: an illegal instruction
        {"20", 203},  // an over-aligned block the heap cannot supply
        {"x", 106},   // a word where a number is read
    };
    for (const StopCase& c : cases) {
#ifdef __SANITIZE_ADDRESS__
        // In the sanitizer build these stops are the sanitizer's own: it
        // checks every integer division (2) and every load through a
        // pointer (7) and stops at a zero divisor or a nil pointer before
        // the processor's fault could reach the runtime, and its new and
        // delete take the place of the runtime's heap (10, 20).
        const std::string_view how = c.how;
        if (how == "2" || how == "7" || how == "10" || how == "20") continue;
#endif
        testing_support::TempDir dir;
        auto r = run_program(STOPS_PATH, RunOptions{.input = std::string(c.how) + "\n", .directory = dir.path()});
        EXPECT_EQ(r.exit_code, c.exit_code) << c.how;
        EXPECT_TRUE(is_report(report_after_prompt(r.output), c.exit_code)) << c.how << ":\n" << r.output;
    }
}

// Inside the guard floating-point operations give IEEE results; after it
// a division by zero stops with 200.
TEST(Stops, IeeeResultsOnlyInsideTheGuard)
{
    testing_support::TempDir dir;
    auto r = run_program(STOPS_PATH, RunOptions{.input = "21\n", .directory = dir.path()});
    EXPECT_EQ(r.exit_code, 200);
    EXPECT_TRUE(is_report(report_around(r.output, "stop: IEEE "), 200)) << r.output;
}

// A parent may start a program with the fault signals blocked; each fault
// is still the runtime's stop with its report, not the end of the process.
TEST(Stops, FaultsReportedWhenTheParentBlocksTheirSignals)
{
#ifdef CONRT_UNDER_WINE
    GTEST_SKIP() << "a Windows program has no signal mask; blocked signals would reach wine itself, which turns "
                    "faults into the program's exceptions";
#endif
    const StopCase cases[] = {
        {"2", 200},   // SIGFPE: integer division by zero
        {"7", 216},   // SIGSEGV: nil pointer
        {"8", 202},   // SIGSEGV on the stack's guard page
        {"16", 217},  // SIGILL
    };
    for (const StopCase& c : cases) {
#ifdef __SANITIZE_ADDRESS__
        // The sanitizer stops at these itself (see ReportAndExitCode).
        const std::string_view how = c.how;
        if (how == "2" || how == "7") continue;
#endif
        auto r = run_program(STOPS_PATH, RunOptions{.input = std::string(c.how) + "\n",
                                                    .blocked_signals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL}});
        EXPECT_EQ(r.exit_code, c.exit_code) << c.how << ": signal " << r.signal;
        EXPECT_TRUE(is_report(report_after_prompt(r.output), c.exit_code)) << c.how << ":\n" << r.output.substr(0, 2000);
    }
}

// The back-trace names the routines from the one that failed outward to
// main, each with its line and its file relative to the project.
TEST(Stops, BackTraceNamesRoutinesAndLines)
{
    auto r = run_program(STOPS_PATH, RunOptions{.input = "1\n"});
    std::regex lines("Runtime error 200 at (" + report_address + ")\r\n"
                     "  \\1  STOP\\(int\\),  line [0-9]+ of tests/stops\\.cpp\r\n"
                     "  " + report_address + "  main,  line [0-9]+ of tests/stops\\.cpp\r\n\r\n");
    EXPECT_TRUE(std::regex_match(report_of(r.output), lines)) << r.output;
}

// HALVE and REMAINDER are compiled into STOP, so one code address stands
// for three routines; each has its line, the innermost first.
TEST(Stops, BackTraceNamesInlinedRoutines)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer build stops at the zero divisor itself, before the processor's fault reaches the runtime";
#endif
    auto r = run_program(STOPS_PATH, RunOptions{.input = "18\n"});
    EXPECT_EQ(r.exit_code, 200);
    std::string report = report_after_prompt(r.output);
    std::regex lines("Runtime error 200 at (" + report_address + ")\r\n"
                     "  \\1  REMAINDER\\(int\\),  line 35 of tests/stops\\.cpp\r\n"
                     "  \\1  HALVE\\(int\\),  line 39 of tests/stops\\.cpp\r\n"
                     "  \\1  STOP\\(int\\),  line 129 of tests/stops\\.cpp\r\n"
                     "  " + report_address + "  main,  line [0-9]+ of tests/stops\\.cpp\r\n\r\n");
    EXPECT_TRUE(std::regex_match(report, lines)) << r.output;
}

TEST(Stops, StackOverflowIsReportedWithItsCallers)
{
    auto r = run_program(STOPS_PATH, RunOptions{.input = "8\n"});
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

TEST(Stops, HeapExhaustionUnderAMemoryLimit)
{
    SKIP_WITHOUT_ADDRESS_SPACE_LIMITS();
    auto r = run_program(STOPS_PATH, RunOptions{.input = "9\n", .limits = {{RLIMIT_AS, 256u << 20}}});
    EXPECT_EQ(r.exit_code, 203);
    EXPECT_TRUE(is_report(report_after_prompt(r.output), 203)) << r.output;
}

// The nothrow forms of new, the aligned ones too, give nullptr where the
// others stop with 203; an over-aligned block lies at its alignment.
TEST(Stops, NothrowNewGivesNullAndTheProgramGoesOn)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer's own new takes the place of the runtime's heap and stops at a request this large";
#endif
    auto r = run_program(STOPS_PATH, RunOptions{.input = "19\n"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, "stop: null null aligned\r\ndone\r\n");
}

TEST(Stops, HaltWritesNoReport)
{
    auto r = run_program(STOPS_PATH, RunOptions{.input = "11\n"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.output, "stop: ");
}

TEST(Stops, NormalEndPassesEverythingOn)
{
    auto r = run_program(STOPS_PATH, RunOptions{.input = "13\nfirst line\r\n\xA0\x9F\n\n"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, "stop: first line\r\n\xA0\x9F\r\ndone\r\n");
    // Outputs around the buffer's size: what the last full buffer leaves,
    // down to one byte, goes out at the end.
    for (std::size_t length : {255u, 256u, 257u, 513u}) {
        const std::string line(length - 14, 'x');  // "stop: " line CR LF "done" CR LF
        auto r = run_program(STOPS_PATH, RunOptions{.input = "13\n" + line + "\n\n"});
        EXPECT_EQ(r.exit_code, 0) << length;
        EXPECT_EQ(r.output, "stop: " + line + "\r\ndone\r\n") << length;
    }
}

// On a pipe each stream passes on full buffers only, so a report longer
// than its buffer can begin before the last of the output; together they
// hold every byte of both.
TEST(Stops, OutputAndReportEachPassOnFullBuffers)
{
    auto r = run_program(STOPS_PATH, RunOptions{.input = "14\n"});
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
        const char* how;
        const char* output;
    } cases[] = {{"22\n", "stop: aborted"}, {"23\n", "stop: asserted"}};
    for (const auto& c : cases) {
        auto r = run_program(STOPS_PATH, RunOptions{.input = c.how});
#ifdef CONRT_UNDER_WINE
        EXPECT_EQ(r.exit_code, 3) << c.how;
#else
        EXPECT_EQ(r.signal, SIGABRT) << c.how;
#endif
        EXPECT_EQ(r.output, c.output) << c.how;
    }
}

// An exception that no handler takes stops the program with 217; the
// back-trace starts in the routine that threw it, and the exception's own
// text, when it has one, follows the report's first line.
TEST(Stops, UncaughtExceptionIsReportedWhereItWasThrown)
{
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer build links the C++ library dynamically, where the
    // addresses the program has of the library's throw routines are not
    // those the library runs them at: the trace begins inside the library,
    // and the routine that threw follows.
    auto r = run_program(STOPS_PATH, RunOptions{.input = "24\n"});
    EXPECT_EQ(r.exit_code, 217);
    const std::string report = report_around(r.output, "stop: thrown");
    EXPECT_TRUE(std::regex_search(report, std::regex("^Runtime error 217 at " + report_address +
                                                     "\r\nthe stop was asked for\r\n")))
        << r.output;
    EXPECT_NE(report.find("  THROW(int),  line "), std::string::npos) << r.output;
    return;
#endif
    const std::string trace = "  \\1  THROW\\(int\\),  line [0-9]+ of tests/stops\\.cpp\r\n"
                              "  " + report_address + "  STOP\\(int\\),  line [0-9]+ of tests/stops\\.cpp\r\n"
                              "  " + report_address + "  main,  line [0-9]+ of tests/stops\\.cpp\r\n\r\n";
    const std::string head = "Runtime error 217 at (" + report_address + ")\r\n";
    {
        auto r = run_program(STOPS_PATH, RunOptions{.input = "24\n"});
        EXPECT_EQ(r.exit_code, 217);
        EXPECT_TRUE(std::regex_match(report_around(r.output, "stop: thrown"),
                                     std::regex(head + "the stop was asked for\r\n" + trace)))
            << r.output;
    }
    {
        // A thrown number has no text of its own.
        auto r = run_program(STOPS_PATH, RunOptions{.input = "25\n"});
        EXPECT_EQ(r.exit_code, 217);
        EXPECT_TRUE(std::regex_match(report_around(r.output, "stop: thrown"), std::regex(head + trace))) << r.output;
    }
}

#ifndef CONRT_UNDER_WINE
// Every signal whose default action ends a process ends the program by that
// signal, with its output passed on: here the output is still in its
// buffer, as the program waits for input on a pipe. Those the runtime
// ignores (SIGPIPE, SIGXFSZ) stand for refused writes and are left out.
TEST(Stops, AnEndingSignalPassesTheOutputOn)
{
    const int signals[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGTRAP, SIGABRT,  SIGUSR1,  SIGUSR2,
                           SIGALRM,   SIGTERM, SIGSTKFLT, SIGXCPU, SIGIO, SIGVTALRM, SIGPROF,
                           SIGPWR,    SIGSYS,  SIGRTMIN, SIGRTMIN + 1, SIGRTMAX};
    for (int s : signals) {
        testing_support::TempDir dir;
        RunningProgram p(STOPS_PATH, RunOptions{.directory = dir.path()});
        ASSERT_TRUE(p.send("26\n"));
        const std::string ready = dir.path() + "/ready";
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (access(ready.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < until) usleep(5000);
        ASSERT_EQ(access(ready.c_str(), F_OK), 0) << "the program did not begin to wait, signal " << s;
        kill(p.pid(), s);
        auto r = p.finish();
        EXPECT_EQ(r.signal, s) << strsignal(s);
        EXPECT_EQ(r.output, "stop: waiting") << strsignal(s);
    }
}
#endif

}  // namespace
