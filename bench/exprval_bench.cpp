// One line of the calculator, from its text to its value, for lines of
// about 1,000, 10,000 and 50,000 tokens. Appending to a token list and
// taking its last node walk the whole list, so a line of n tokens costs on
// the order of n * n steps; the removal of characters outside the
// expression is one sweep, shown on a long line of blanks.

#include <string>

#include <benchmark/benchmark.h>

#include "exprval.hpp"

namespace {

using namespace exprval;

// Numbers 1 ... 9 joined by + - * /, tokens - 1 tokens in all (a line of
// numbers and operators has an odd count). Every divisor is a number of its
// own, never 0.
std::string line_of(long tokens)
{
    const char operators[] = "+-*/";
    std::string line = "1";
    for (long i = 1; 2 * i < tokens; ++i) {
        line += operators[i % 4];
        line += static_cast<char>('1' + i % 9);
    }
    return line;
}

void BM_Prevod(benchmark::State& state)
{
    std::string line = line_of(state.range(0));
    for (auto _ : state) PREVOD(line)->DONE();
    state.counters["tokens"] = static_cast<double>(line.size());
}
BENCHMARK(BM_Prevod)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_Rpz(benchmark::State& state)
{
    std::string line = line_of(state.range(0));
    for (auto _ : state) RPZ(line)->DONE();
    state.counters["tokens"] = static_cast<double>(line.size());
}
BENCHMARK(BM_Rpz)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// What the dialogue does with one line: convert, evaluate, free.
void BM_WholeLine(benchmark::State& state)
{
    std::string line = line_of(state.range(0));
    for (auto _ : state) {
        PSEZNAM F = RPZ(line);
        benchmark::DoNotOptimize(VYCISLI(F));
        F->DONE();
    }
    state.counters["tokens"] = static_cast<double>(line.size());
}
BENCHMARK(BM_WholeLine)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Characters outside the expression cost their length, not its square.
void BM_RemovedCharacters(benchmark::State& state)
{
    std::string line = "7";
    line.append(static_cast<std::size_t>(state.range(0)), ' ');
    line += "-2";
    for (auto _ : state) {
        PSEZNAM F = RPZ(line);
        benchmark::DoNotOptimize(VYCISLI(F));
        F->DONE();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(line.size()));
}
BENCHMARK(BM_RemovedCharacters)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
