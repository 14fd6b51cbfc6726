// The programs that work on files: RUNMERGE sorting random keys, and depsort
// on a large TOPO.DTA.
//
// RUNMERGE reads and writes every record once in each of a pass's two
// phases, one system call per record transfer and none for the end test, so
// a pass costs 4 calls per record plus the opening and closing of the files.
// /proc/self/io counts the calls that read (syscr) and write (syscw).

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "runmerge.hpp"

extern char** environ;

namespace {

std::string make_dir()
{
    std::string pattern = std::filesystem::temp_directory_path() / "conrt-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
}

void write_bytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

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
    std::string keys(4 * n, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t k = random();
        for (int b = 0; b < 4; ++b) keys[4 * i + static_cast<std::size_t>(b)] = static_cast<char>(k >> (8 * b));
    }
    const std::filesystem::path previous = std::filesystem::current_path();
    const std::string dir = make_dir();
    std::filesystem::current_path(dir);

    std::int64_t passes = 0;
    std::int64_t calls = 0;
    std::chrono::steady_clock::duration sorting{};
    for (auto _ : state) {
        state.PauseTiming();
        write_bytes(runmerge::JMENO.data(), keys);
        runmerge::C.ASSIGN(runmerge::JMENO);
        const std::int64_t calls_before = io_calls();
        const auto started = std::chrono::steady_clock::now();
        state.ResumeTiming();

        // RUNMERGE's own loop, counting its passes.
        runmerge::RunMerge frame;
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
    std::filesystem::remove_all(dir);

    const double record_passes = static_cast<double>(n) * static_cast<double>(passes);
    state.counters["passes"] = static_cast<double>(passes) / static_cast<double>(state.iterations());
    state.counters["us_per_record_pass"] =
        std::chrono::duration<double, std::micro>(sorting).count() / record_passes;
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
    const std::string dir = make_dir();
    write_bytes(dir + "/TOPO.DTA", topo);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(DEPSORT_PATH), nullptr};
    for (auto _ : state) {
        pid_t pid;
        int status = 0;
        if (posix_spawn(&pid, DEPSORT_PATH, &actions, nullptr, argv, environ) != 0) std::abort();
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("depsort failed");
    }
    posix_spawn_file_actions_destroy(&actions);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_depsort)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
