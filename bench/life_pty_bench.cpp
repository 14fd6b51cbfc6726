// life at 80 x 25 on a pseudo-terminal: a random board, then generations
// stepped with n, against the floor, a loop that sends the same
// generations' changed cells (and the generation's number) to a
// pseudo-terminal of its own in one write per frame, with the fewest bytes
// it knows: no move to the cell right of the one just written, a colour
// sequence only where the colour changes.
//
// Reported: bytes sent per generation and generations per second, each
// from a run of 400 generations less a run of none, and for life its bytes
// per generation against the floor's.

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "life.hpp"
#include "pty.hpp"

namespace {

using testing_support::run_on_pty;

constexpr int generations = 400;

// life's run: a random board, `steps` generations, the end; seed 0, so that
// its board is the one the floor draws.
std::string life_run(int steps)
{
    std::string keys(static_cast<std::size_t>(steps) + 2, 'n');
    keys.front() = 'z';
    keys.back() = 'q';
    return run_on_pty({LIFE_PATH, "0"}, {{"q=konec", keys}}).output;
}

double seconds_of(const std::function<void()>& f)
{
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double life_bytes_per_generation = 0;

void BM_LifeOnPty(benchmark::State& state)
{
    std::size_t bytes = 0, base = 0;
    double time = 0, base_time = 0;
    for (auto _ : state) {
        std::string none, all;
        base_time += seconds_of([&] { none = life_run(0); });
        time += seconds_of([&] { all = life_run(generations); });
        if (all.find("400") == std::string::npos) state.SkipWithError("no generation 400 on the screen");
        base = none.size();
        bytes = all.size();
    }
    life_bytes_per_generation = static_cast<double>(bytes - base) / generations;
    state.counters["bytes_per_generation"] = life_bytes_per_generation;
    state.counters["generations_per_second"] =
        generations * static_cast<double>(state.iterations()) / (time - base_time);
}
BENCHMARK(BM_LifeOnPty)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The floor's frames, from the same board: life seeded with 0 draws its
// random board as its first numbers, and so does this process.
std::vector<std::string> floor_frames()
{
    using namespace life;
    ROZMER();
    NAHODNE();
    std::vector<std::string> frames;
    static BUNKA shown[MAXRADKU + 1][MAXSLOUPCU + 1];
    for (LONGINT r = 1; r <= VYSKA; ++r) {
        for (LONGINT s = 1; s <= SIRKA; ++s) shown[r][s] = POLE[r][s];
    }
    static const char* const colour[3] = {"\x1b[0m", "\x1b[92;40m", "\x1b[32;40m"};
    for (int g = 0; g < generations; ++g) {
        KROK();
        std::string f;
        int at_row = 0, at_column = 0, sent = 0;
        for (LONGINT r = 1; r <= VYSKA; ++r) {
            for (LONGINT s = 1; s <= SIRKA; ++s) {
                BUNKA b = POLE[r][s];
                if (b == shown[r][s]) continue;
                if (r != at_row || s != at_column) f += "\x1b[" + std::to_string(r) + ";" + std::to_string(s) + "H";
                if (b != sent) {
                    // Between the two greens only the text's colour changes.
                    f += b != MRTVA && sent != MRTVA ? (b == NOVA ? "\x1b[92m" : "\x1b[32m") : colour[b];
                    sent = b;
                }
                f += b == MRTVA ? " " : "\u2588";
                shown[r][s] = b;
                at_row = r;
                at_column = s + 1;
            }
        }
        f += "\x1b[0m\x1b[" + std::to_string(VYSKA + 1) + ";71H" + std::to_string(GENERACE);
        frames.push_back(f);
    }
    return frames;
}

void BM_FloorOnPty(benchmark::State& state)
{
    static const std::vector<std::string> frames = floor_frames();
    std::size_t bytes = 0;
    for (const std::string& f : frames) bytes += f.size();
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    double time = 0;
    for (auto _ : state) {
        int master = -1, slave = -1;
        if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
            state.SkipWithError("no pseudo-terminal");
            break;
        }
        termios raw{};
        tcgetattr(slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
        // The terminal's side reads all that comes, as a terminal would.
        std::thread terminal([&] {
            char buf[65536];
            std::size_t got = 0;
            while (got < bytes) {
                ssize_t n = read(master, buf, sizeof buf);
                if (n <= 0) break;
                got += static_cast<std::size_t>(n);
            }
        });
        time += seconds_of([&] {
            for (const std::string& f : frames) {
                if (write(slave, f.data(), f.size()) != static_cast<ssize_t>(f.size())) break;
            }
            terminal.join();
        });
        close(slave);
        close(master);
    }
    double per_generation = static_cast<double>(bytes) / generations;
    state.counters["bytes_per_generation"] = per_generation;
    state.counters["generations_per_second"] = generations * static_cast<double>(state.iterations()) / time;
    if (life_bytes_per_generation > 0)
        state.counters["life_bytes_per_floor_byte"] = life_bytes_per_generation / per_generation;
}
BENCHMARK(BM_FloorOnPty)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
