// queens for N = 10 on a pseudo-terminal, against cat of the same screen
// output to the same kind of pseudo-terminal. The benchmark plays the
// terminal: it answers the cursor position question, types 10, a key and
// 0, and reads everything the program sends until it ends.
//
// Reported: the time of each run, and for queens the bytes sent to the
// terminal per byte the program writes (the plain transcript that the same
// dialogue gives on a pipe). A third run, queens with the same answers from a
// file and its output to /dev/null, shows how much of its time is the search
// itself.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Answer {
    std::string after;  // when the output since the last answer holds this ...
    std::string type;   // ... the terminal sends this
};

// Runs argv on a new 80 x 25 pseudo-terminal and returns all it sent.
std::string run_on_pty(const std::vector<const char*>& argv, std::vector<Answer> answers)
{
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) throw std::runtime_error("forkpty");
    if (pid == 0) {
        setenv("LANG", "C.UTF-8", 1);
        execv(argv[0], const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    std::string received;
    std::size_t next = 0;
    std::size_t answered = 0;  // the length of the output when the last answer was typed
    char buf[65536];
    for (;;) {
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;  // EIO: the program has ended and closed the terminal
        std::size_t before = received.size();
        received.append(buf, static_cast<std::size_t>(n));
        if (received.find("\x1b[6n", before > 3 ? before - 3 : 0) != std::string::npos) {
            if (write(master, "\x1b[1;1R", 6) != 6) throw std::runtime_error("write");
        }
        if (next < answers.size() && received.find(answers[next].after, answered) != std::string::npos) {
            answered = received.size();
            const std::string& t = answers[next++].type;
            if (write(master, t.data(), t.size()) != static_cast<ssize_t>(t.size())) throw std::runtime_error("write");
        }
    }
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    return received;
}

const std::vector<Answer> dialogue = {
    {"konec): ", "10\r"},
    {"vesu...", "x"},
    {"konec): ", "0\r"},
};

// The bytes queens writes for the same dialogue, from a pipe.
std::string plain_transcript()
{
    std::string out;
    FILE* p = popen("printf '10\\n0\\n' | " QUEENS_PATH, "r");
    if (p == nullptr) throw std::runtime_error("popen");
    char buf[65536];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

std::string screen_output;  // what queens sent to the terminal, for cat

void BM_QueensTenOnPty(benchmark::State& state)
{
    const std::size_t written = plain_transcript().size();
    for (auto _ : state) {
        screen_output = run_on_pty({QUEENS_PATH, nullptr}, dialogue);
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
    if (screen_output.empty()) screen_output = run_on_pty({QUEENS_PATH, nullptr}, dialogue);
    char path[] = "/tmp/queens-screen-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0 || write(fd, screen_output.data(), screen_output.size()) != static_cast<ssize_t>(screen_output.size())) {
        state.SkipWithError("cannot write the transcript");
        return;
    }
    close(fd);
    for (auto _ : state) {
        std::string got = run_on_pty({"/bin/cat", path, nullptr}, {});
        benchmark::DoNotOptimize(got);
    }
    unlink(path);
}
BENCHMARK(BM_CatOfTheSameOutputOnPty)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QueensTenWithoutTerminal(benchmark::State& state)
{
    char path[] = "/tmp/queens-answers-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0 || write(fd, "10\n0\n", 5) != 5) {
        state.SkipWithError("cannot write the answers");
        return;
    }
    close(fd);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, path, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    char* const argv[] = {const_cast<char*>(QUEENS_PATH), nullptr};
    for (auto _ : state) {
        pid_t pid;
        if (posix_spawn(&pid, QUEENS_PATH, &files, nullptr, argv, environ) != 0) {
            state.SkipWithError("posix_spawn");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&files);
    unlink(path);
}
BENCHMARK(BM_QueensTenWithoutTerminal)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
