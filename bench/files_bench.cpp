// The programs that work on files: RUNMERGE sorting random keys, and depsort
// on a large TOPO.DTA.
//
// RUNMERGE reads and writes every record once in each of a pass's two
// phases, one system call per record transfer and none for the end test, so
// a pass costs 4 calls per record plus the opening and closing of the files.
// /proc/self/io counts the calls that read (syscr) and write (syscw).

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "record_files.hpp"
#include "run_program.hpp"
#include "runmerge.hpp"
#include "test_files.hpp"

namespace {

using testing_support::TempDir;
using testing_support::write_file;

// Read and write calls made by this process so far.
std::int64_t io_calls()
{
    std::ifstream io("/proc/self/io");
    std::string field;
    std::int64_t value = 0;
    std::int64_t calls = 0;
    while (io >> field >> value) {
        if (field == "syscr:" || field == "syscw:") calls += value;
    }
    return calls;
}

void BM_RUNMERGE(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    std::mt19937 random(1);
    testing_support::Keys drawn(n);
    for (std::int32_t& k : drawn) k = static_cast<std::int32_t>(random());
    const std::string keys = testing_support::key_bytes(drawn);
    const std::filesystem::path previous = std::filesystem::current_path();
    const TempDir dir;
    std::filesystem::current_path(dir.path());

    std::int64_t passes = 0;
    std::int64_t calls = 0;
    std::chrono::steady_clock::duration sorting{};
    for (auto _ : state) {
        state.PauseTiming();
        write_file(runmerge::JMENO.data(), keys);
        runmerge::C.ASSIGN(runmerge::JMENO);
        const std::int64_t calls_before = io_calls();
        const auto started = std::chrono::steady_clock::now();
        state.ResumeTiming();

        // RUNMERGE's own loop, counting its passes.
        runmerge::RunMergeFrame frame;
        do {
            ++passes;
        } while (frame.pass() != 1);
        frame.close_work_files();
        runmerge::C.CLOSE();

        state.PauseTiming();
        sorting += std::chrono::steady_clock::now() - started;
        calls += io_calls() - calls_before;
        state.ResumeTiming();
    }
    std::filesystem::current_path(previous);

    const double record_passes = static_cast<double>(n) * static_cast<double>(passes);
    state.counters["passes"] = static_cast<double>(passes) / static_cast<double>(state.iterations());
    state.counters["us_per_record_pass"] = std::chrono::duration<double, std::micro>(sorting).count() / record_passes;
    state.counters["calls_per_record_pass"] = static_cast<double>(calls) / record_passes;
}
BENCHMARK(BM_RUNMERGE)->Arg(100'000)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

// 2,000 elements and 20,000 pairs (x, y) with x < y, so there is no cycle
// and every element is printed.
void BM_depsort(benchmark::State& state)
{
    const int elements = 2000;
    const int pairs = 20000;
    std::mt19937 random(1);
    std::uniform_int_distribution<int> element(1, elements);
    std::string topo;
    for (int i = 0; i < pairs; ++i) {
        int x = element(random);
        int y = element(random);
        while (y == x) y = element(random);
        topo += std::to_string(std::min(x, y)) + " " + std::to_string(std::max(x, y)) + "\n";
    }
    topo += "0\n";
    const TempDir dir;
    write_file(dir.path() + "/TOPO.DTA", topo);
    const testing_support::RunOptions options{.directory = dir.path(), .output_file = "/dev/null"};
    for (auto _ : state) {
        if (testing_support::run_program(DEPSORT_PATH, options).exit_code != 0) state.SkipWithError("depsort failed");
    }
}
BENCHMARK(BM_depsort)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
