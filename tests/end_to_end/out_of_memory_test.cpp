// Running out of memory at any point stops a program with its report, never
// with a crash or with output lost: the programs' test copies made to refuse
// each of their heap requests in turn, and under every address-space limit
// at which the runtime's start-up begins.

#include <sys/resource.h>

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "environment.hpp"
#include "report.hpp"
#include "run_program.hpp"
#include "stops.hpp"

namespace {

using testing_support::is_report;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;

struct UsualRun {
    const char* program;
    const char* failing_heap_copy;
    std::string input;
    std::string topo = {};           // TOPO.DTA in the run's directory, for depsort
    const char* stop_output = nullptr;  // what a run that stops writes before its report
};

const UsualRun usual_runs[] = {
    {POWSER_PATH, POWSER_FAILING_HEAP_PATH, ""},
    {STACKLOOP_PATH, STACKLOOP_FAILING_HEAP_PATH, ""},
    {DEEPREC_PATH, DEEPREC_FAILING_HEAP_PATH, ""},
    {BISECT_PATH, BISECT_FAILING_HEAP_PATH, "18\n19\n0\n"},
    {QUEENS_PATH, QUEENS_FAILING_HEAP_PATH, "6\n4\n0\n"},
    {RUNMERGE_PATH, RUNMERGE_FAILING_HEAP_PATH, ""},
    {DEPSORT_PATH, DEPSORT_FAILING_HEAP_PATH, "", "3 1 3 2 5 2 2 4 1 4 6 5 0"},
    {EXPRVAL_PATH, EXPRVAL_FAILING_HEAP_PATH, "1+2*3\r\n(5-3)*2\r\n-7/2\r\n\r\n"},
    // The runtime's own operations that take blocks: read_text_line of a
    // long line, and reports whose routine and file names are long.
    {STOPS_PATH, STOPS_FAILING_HEAP_PATH, line_of(Stop::echo_lines) + std::string(300, 'x') + "\nshort\n\n"},
    {STOPS_PATH, STOPS_FAILING_HEAP_PATH, line_of(Stop::foreign_delete), {}, "stop: "},
    {STOPS_PATH, STOPS_FAILING_HEAP_PATH, line_of(Stop::missing_file), {}, "stop: "},
};

// What a failing case names its run by.
void PrintTo(const UsualRun& run, std::ostream* out) { *out << run.program << " " << run.input.substr(0, 2); }

RunResult run_in_own_directory(const char* program, const UsualRun& run, RunOptions options)
{
    TempDir dir;
    if (!run.topo.empty()) testing_support::write_file(dir.path() + "/TOPO.DTA", run.topo);
    options.input = run.input;
    options.directory = dir.path();
    return run_program(program, options);
}

// True when `output` is a prefix of `whole` (the program's output without
// a report) followed by the report of `number`. On a pipe each stream passes on full 256-byte buffers, so full
// buffers of the report can come before the last, partial buffer of output.
bool is_prefix_then_report(const std::string& output, const std::string& whole, int number)
{
    std::size_t at = output.find("Runtime error ");
    if (at == std::string::npos || whole.compare(0, at, output, 0, at) != 0) return false;
    for (std::size_t report_head = 0; at + report_head <= output.size(); report_head += 256) {
        std::string rest = output.substr(at + report_head);
        for (std::size_t tail = 0; tail < 256 && tail <= rest.size(); ++tail) {
            if (whole.compare(at, tail, rest, 0, tail) != 0) break;
            if (is_report(output.substr(at, report_head) + rest.substr(tail), number)) return true;
        }
    }
    return false;
}

std::string output_of(const UsualRun& run, const RunResult& whole)
{
    return run.stop_output != nullptr ? run.stop_output : whole.output;
}

// True when a run refused some request ended with the whole transcript,
// or with 203, the output written before the stop and the report; or, when
// it made fewer requests than it was to refuse, with the whole transcript.
bool ends_as_it_should(const RunResult& r, const RunResult& whole, const UsualRun& run)
{
    const bool same = r.exit_code == whole.exit_code && r.output == whole.output;
    if (r.errors.find("allocation refused") == std::string::npos) return same;
    return same || (r.exit_code == 203 && is_prefix_then_report(r.output, output_of(run, whole), 203));
}

// The next request to refuse. Under wine a report reads the program file's
// symbols, lines and inlined routines with some 87,000 requests and a run
// takes about 0.1 s, so past the first 300 requests every 997th is refused
// there.
int step_after(int k) { return testing_support::under_wine && k >= 300 ? 997 : 1; }

// Every request of a usual run refused in turn: the run ends with its whole
// transcript, or with 203, the output written before the stop and the
// report. A refusal while a report is being written leaves the report whole.
// stackloop, deeprec, queens and runmerge make no request of their own, and
// the runtime none for them: their runs end at the first refusal that never
// comes, and stand here for the day the runtime takes a block on their
// behalf (for output, a line read or a file), whose refusal must stop them
// as it stops the others.
TEST(Oom, EveryRequestRefusedInTurn)
{
    for (const UsualRun& run : usual_runs) {
        RunResult whole = run_in_own_directory(run.failing_heap_copy, run, {});
        ASSERT_EQ(whole.signal, 0) << run.program << " " << run.input;
        for (int k = 1;; k += step_after(k)) {
            auto refusing = [&] {
                return run_in_own_directory(run.failing_heap_copy, run,
                                            {.environment = {"CONRT_FAIL_ALLOCATION=" + std::to_string(k)}});
            };
            RunResult r = refusing();
            // Under load wine now and then loses a run (no output and exit
            // code 1, or 127 after a whole report). A run refused at request
            // k goes the same way every time, so there a run that fails is
            // made once more, and a fault of the runtime, which repeats,
            // still fails the test.
            if (testing_support::under_wine && !ends_as_it_should(r, whole, run)) r = refusing();
            std::string what =
                std::string(run.program) + " " + run.input.substr(0, 2) + ", request " + std::to_string(k);
            if (r.errors.find("allocation refused") == std::string::npos) {
                // The run made fewer requests than k.
                EXPECT_EQ(r.output, whole.output) << what;
                EXPECT_EQ(r.exit_code, whole.exit_code) << what;
                break;
            }
            ASSERT_LT(k, 1000000) << what;
            if (r.exit_code == whole.exit_code && r.output == whole.output) continue;
            EXPECT_EQ(r.exit_code, 203) << what << ":\n" << r.output;
            EXPECT_TRUE(is_prefix_then_report(r.output, output_of(run, whole), 203)) << what << ":\n" << r.output;
        }
    }
}

// Under an address-space limit the static program's own start-up, the C
// library's before the runtime's, can fail with a crash. The test copies say
// when the runtime's start-up has begun; from there on every run ends with
// the whole transcript, or with 203 (memory for the start or the heap) or
// 202 (the stack, for the program that recurses without end) and its
// report, never by a signal; a run that stops anyway may also give its own
// stop with a report of fewer names. One test a run, so that the runs'
// sweeps go on side by side.
class Limit : public testing::TestWithParam<UsualRun> {};

TEST_P(Limit, WholeOrReport)
{
    SKIP_WITHOUT_ADDRESS_SPACE_LIMITS();
    const UsualRun& run = GetParam();
    RunResult whole = run_in_own_directory(run.failing_heap_copy, run, {});
    ASSERT_EQ(whole.signal, 0) << run.program << " " << run.input;
    bool started = false;
    for (rlim_t kb = 1024; kb <= 6144; kb += 8) {
        RunResult r = run_in_own_directory(run.failing_heap_copy, run, {.limits = {{RLIMIT_AS, kb << 10}}});
        if (r.errors.find("start-up begun") == std::string::npos) continue;
        started = true;
        std::string what =
            std::string(run.program) + " " + run.input.substr(0, 2) + " at " + std::to_string(kb) + " KB";
        if (r.exit_code == whole.exit_code && r.output == whole.output) continue;
        // A run that stops anyway may give its own stop, whose report
        // names fewer routines where the debug information does not fit.
        EXPECT_TRUE(r.exit_code == 203 || r.exit_code == 202 || (r.signal == 0 && r.exit_code == whole.exit_code))
            << what << ": " << r.exit_code << " " << r.signal;
        EXPECT_TRUE(is_prefix_then_report(r.output, output_of(run, whole), r.exit_code)) << what << ":\n" << r.output;
    }
    EXPECT_TRUE(started) << run.program;
}

std::vector<UsualRun> address_space_runs()
{
    std::vector<UsualRun> runs(std::begin(usual_runs), std::end(usual_runs));
    runs.push_back({STOPS_PATH, STOPS_FAILING_HEAP_PATH, line_of(Stop::endless_recursion), {}, "stop: "});
    return runs;
}

// Named by the program and the run's place in the list: stops has several.
std::string run_name(const testing::TestParamInfo<UsualRun>& info)
{
    std::string name = info.param.program;
    name = name.substr(name.find_last_of("/\\") + 1);
    name = name.substr(0, name.find('.'));
    return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Oom, Limit, testing::ValuesIn(address_space_runs()), run_name);

}  // namespace
