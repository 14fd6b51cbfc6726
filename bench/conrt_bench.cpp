// The runtime's work per operation: the real format against the C library's
// conversion, number texts against strtoll, and the output stream and a
// text file written to a file.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <conrt/conrt.hpp>

#include "deeprec.hpp"
#include "streams.hpp"

namespace {

std::vector<double> some_reals()
{
    std::mt19937_64 g(1);
    std::vector<double> v;
    for (int i = 0; i < 1024; ++i) {
        double x = std::ldexp(static_cast<double>(g() >> 11) / 9007199254740992.0, static_cast<int>(g() % 200) - 100);
        v.push_back(i % 2 ? x : -x);
    }
    return v;
}

void BM_RealText(benchmark::State& state)
{
    auto v = some_reals();
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(conrt::real_text(v[i++ % v.size()]));
}
BENCHMARK(BM_RealText);

void BM_SnprintfE(benchmark::State& state)
{
    auto v = some_reals();
    std::size_t i = 0;
    char buf[64];
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "%.14E", v[i++ % v.size()]));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SnprintfE);

// One block from the runtime's heap and back: every new and delete of the
// programs takes this path.
void BM_HeapBlock(benchmark::State& state)
{
    for (auto _ : state) {
        char* p = new char[32];
        benchmark::DoNotOptimize(p);
        delete[] p;
    }
}
BENCHMARK(BM_HeapBlock);

std::vector<std::string> some_numbers()
{
    std::mt19937 g(1);
    std::vector<std::string> v;
    for (int i = 0; i < 1024; ++i) v.push_back(std::to_string(static_cast<std::int32_t>(g())));
    return v;
}

void BM_NumberValue(benchmark::State& state)
{
    auto v = some_numbers();
    std::size_t i = 0;
    std::int64_t value;
    for (auto _ : state) benchmark::DoNotOptimize(conrt::number_value(v[i++ % v.size()], value));
}
BENCHMARK(BM_NumberValue);

void BM_Strtoll(benchmark::State& state)
{
    auto v = some_numbers();
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(std::strtoll(v[i++ % v.size()].c_str(), nullptr, 10));
}
BENCHMARK(BM_Strtoll);

// Standard output on a scratch file for the duration of a benchmark.
class OutputToFile {
public:
    OutputToFile()
    {
        saved_ = dup(1);
        int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        close(fd);
        // A benchmark has no program's start-up: the streams are bound here,
        // to the file, as a program's are bound to its standard output.
        conrt::open_standard_streams();
        conrt::start(conrt::Mode::plain);
    }
    ~OutputToFile()
    {
        conrt::pass_on_rest(conrt::output_stream);
        dup2(saved_, 1);
        close(saved_);
        unlink(path_.c_str());
    }

private:
    std::string path_ = "/tmp/conrt-bench-output";
    int saved_;
};

// Write system calls made by this process so far.
long write_calls()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long value = 0;
    while (io >> key >> value) {
        if (key == "syscw:") return value;
    }
    return -1;
}

void BM_WriteTextToFile(benchmark::State& state)
{
    OutputToFile file;
    const std::string line(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) conrt::write_text(line);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_WriteTextToFile)->Arg(1)->Arg(8)->Arg(80)->Arg(4096);

// The same writes into a text file, which share the output stream's code.
void BM_WriteTextFile(benchmark::State& state)
{
    const std::string path = "/tmp/conrt-bench-text-file";
    conrt::TextFile f;
    conrt::assign(f, path);
    conrt::rewrite(f);
    const std::string line(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) conrt::write_text(f, line);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    conrt::close(f);
    unlink(path.c_str());
}
BENCHMARK(BM_WriteTextFile)->Arg(1)->Arg(8)->Arg(80)->Arg(4096);

// The trace of A(3, 3) on a file: one write per full buffer of 256 bytes.
void BM_AckermannTraceToFile(benchmark::State& state)
{
    OutputToFile file;
    long writes = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        conrt::pass_on_rest(conrt::output_stream);
        long before = write_calls();
        off_t start = lseek(1, 0, SEEK_CUR);
        benchmark::DoNotOptimize(deeprec::A(3, 3));
        conrt::pass_on_rest(conrt::output_stream);
        writes += write_calls() - before;
        bytes += lseek(1, 0, SEEK_CUR) - start;
    }
    state.counters["writes"] = benchmark::Counter(static_cast<double>(writes), benchmark::Counter::kAvgIterations);
    state.counters["bytes_per_write"] = static_cast<double>(bytes) / static_cast<double>(writes);
}
BENCHMARK(BM_AckermannTraceToFile);

}  // namespace

BENCHMARK_MAIN();
