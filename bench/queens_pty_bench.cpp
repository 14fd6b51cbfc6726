// queens for N = 10 on a pseudo-terminal, against cat of the same screen
// output to the same kind of pseudo-terminal. The benchmark plays the
// terminal: it answers the cursor position question, types 10, a key and
// 0, and reads everything the program sends until it ends.
//
// Reported: the time of each run, and for queens the bytes sent to the
// terminal per byte the program writes (the plain transcript that the same
// dialogue gives on a pipe). A third run, queens with the same answers on its
// input and its output to /dev/null, shows how much of its time is the search
// itself.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "pty.hpp"
#include "run_program.hpp"
#include "test_files.hpp"

namespace {

using testing_support::run_on_pty;
using testing_support::run_program;
using testing_support::RunOptions;

const std::vector<testing_support::Answer> dialogue = {
    {"konec): ", "10\r"},
    {"vesu...", "x"},
    {"konec): ", "0\r"},
};

// The bytes queens writes for the same dialogue, from a pipe.
std::string plain_transcript() { return run_program(QUEENS_PATH, RunOptions{.input = "10\n0\n"}).output; }

std::string screen_output;  // what queens sent to the terminal, for cat

void BM_QueensTenOnPty(benchmark::State& state)
{
    const std::size_t written = plain_transcript().size();
    for (auto _ : state) {
        screen_output = run_on_pty({QUEENS_PATH}, dialogue).output;
        if (screen_output.find("724") == std::string::npos) state.SkipWithError("no count 724 on the screen");
    }
    state.counters["terminal_bytes"] = static_cast<double>(screen_output.size());
    state.counters["written_bytes"] = static_cast<double>(written);
    state.counters["terminal_bytes_per_written_byte"] =
        static_cast<double>(screen_output.size()) / static_cast<double>(written);
}
BENCHMARK(BM_QueensTenOnPty)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CatOfTheSameOutputOnPty(benchmark::State& state)
{
    if (screen_output.empty()) screen_output = run_on_pty({QUEENS_PATH}, dialogue).output;
    testing_support::TempDir dir;
    const std::string path = dir.path() + "/screen";
    testing_support::write_file(path, screen_output);
    for (auto _ : state) {
        std::string got = run_on_pty({"/bin/cat", path}, {}).output;
        benchmark::DoNotOptimize(got);
    }
}
BENCHMARK(BM_CatOfTheSameOutputOnPty)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QueensTenWithoutTerminal(benchmark::State& state)
{
    const RunOptions answers{.input = "10\n0\n", .output_file = "/dev/null"};
    for (auto _ : state) {
        if (run_program(QUEENS_PATH, answers).exit_code != 0) state.SkipWithError("queens failed");
    }
}
BENCHMARK(BM_QueensTenWithoutTerminal)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
