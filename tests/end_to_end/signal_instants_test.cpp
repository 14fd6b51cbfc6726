// A signal that ends a program may land at any instant: while it computes,
// while a write of its output is under way, while the runtime passes a
// buffer on. Whenever it lands, what the run leaves on a file, a pipe or a
// terminal is the beginning of what a whole run leaves there, and the
// program ends by that signal. Each case sends its signal at many random
// instants of a run and checks every run's bytes.

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "environment.hpp"
#include "pty.hpp"
#include "run_program.hpp"
#include "stops.hpp"
#include "test_files.hpp"

namespace {

using namespace testing_support;

enum class Sink { file, pipe, terminal };

struct Program {
    const char* name;
    const char* path;
    std::vector<std::string> arguments;
    std::string input;  // on a file or a pipe
    // On a terminal: the answers of a whole run, and how many of them a
    // run that gets the signal is given; its instant counts from the last.
    std::vector<Answer> answers;
    std::size_t answers_before_signal;
};

const Program programs[] = {
    // Plain mode: 2432 trace lines.
    {"deeprec", DEEPREC_PATH, {}, "", {}, 0},
    // The tests' program in its screen-mode dialogue: plain mode on a file
    // or a pipe, screen mode on a terminal; 1000 rows.
    {"stops",
     STOPS_PATH,
     {"screen"},
     line_of(Stop::screen_dialogue) + "1000\n0\n",
     {{"stop: ", number_of(Stop::screen_dialogue) + "\r"},
      {"konec): ", "1000\r"},
      {"vesa...", " "},
      {"konec): ", "0\r"}},
     2},
};

struct Ending {
    std::string output;
    int signal = 0;
    int exit_code = -1;
};

// A run of the program on the sink, sent `signal` `after_us` microseconds
// after its start, or whole when `signal` is 0.
Ending run_on(Sink sink, const Program& p, int signal, long long after_us)
{
    if (sink == Sink::terminal) {
        std::vector<Answer> answers = p.answers;
        std::optional<SignalAt> at;
        if (signal != 0) {
            answers.resize(p.answers_before_signal);
            at = SignalAt{signal, after_us};
        }
        std::vector<std::string> argv = {p.path};
        argv.insert(argv.end(), p.arguments.begin(), p.arguments.end());
        PtyRun r = run_on_pty(argv, answers, "\x1b[1;1R", at);
        return {r.output, r.signal, r.exit_code};
    }
    TempDir dir;
    RunOptions options{.arguments = p.arguments, .directory = dir.path()};
    if (sink == Sink::file) options.output_file = dir.path() + "/out";
    RunningProgram program(p.path, options);
    program.send(p.input);
    if (signal != 0) {
        timespec wait{static_cast<time_t>(after_us / 1'000'000), static_cast<long>(after_us % 1'000'000 * 1000)};
        nanosleep(&wait, nullptr);
        kill(program.pid(), signal);
    }
    RunResult r = program.finish();
    if (sink == Sink::file) r.output = read_file(dir.path() + "/out");
    return {r.output, r.signal, r.exit_code};
}

// What a screen-mode program's end adds on a terminal after what it had
// written: the cursor taken below the rows it wrote, the terminal's own
// colours, the cursor shown.
const std::regex terminal_ending("(\r\n|\x1b\\[[0-9]+;1H\n?)?(\x1b\\[0m)?(\x1b\\[\\?25h)?$");

using Case = std::tuple<Sink, int>;  // the sink, and the program's index in `programs`

class Signal : public ::testing::TestWithParam<Case> {};

// A signal at any instant leaves a beginning of a whole run.
TEST_P(Signal, RunPrefix)
{
    SKIP_WITHOUT_POSIX_SIGNALS();
    const auto [sink, index] = GetParam();
    const Program& p = programs[index];
    auto started = std::chrono::steady_clock::now();
    const Ending whole = run_on(sink, p, 0, 0);
    const auto took =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    ASSERT_EQ(whole.exit_code, 0);
    ASSERT_GT(whole.output.size(), 10000u);

    // The instants span the whole run, its start-up included.
    std::mt19937 instants(20261225);
    std::uniform_int_distribution<long long> instant(0, took);
    int runs = 0;
    int torn = 0;
    std::string first_torn;
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        for (int i = 0; i < 100; ++i) {
            const long long at = instant(instants);
            Ending r = run_on(sink, p, signal, at);
            ++runs;
            std::string kept = r.output;
            if (sink == Sink::terminal) kept = std::regex_replace(kept, terminal_ending, "");
            // A run the signal found already ended is a whole run.
            const bool ended_by_it = r.signal == signal || (r.exit_code == 0 && r.output == whole.output);
            EXPECT_TRUE(ended_by_it) << strsignal(signal) << " at " << at << " us: exit code " << r.exit_code
                                     << ", signal " << r.signal;
            if (!whole.output.starts_with(kept)) {
                if (torn++ == 0) {
                    std::size_t same = 0;
                    while (same < kept.size() && kept[same] == whole.output[same]) ++same;
                    first_torn = std::string(strsignal(signal)) + " at " + std::to_string(at) +
                                 " us: " + std::to_string(kept.size()) + " bytes, the first " + std::to_string(same) +
                                 " as in a whole run, then " + kept.substr(same, 40);
                }
            }
        }
    }
    EXPECT_EQ(torn, 0) << torn << " of " << runs << " runs left bytes no whole run writes; the first: " << first_torn;
}

std::string name_of(const ::testing::TestParamInfo<Case>& info)
{
    static const char* const sinks[] = {"file", "pipe", "tty"};
    return std::string(programs[std::get<1>(info.param)].name) + "_" + sinks[static_cast<int>(std::get<0>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Sinks, Signal,
                         ::testing::Combine(::testing::Values(Sink::file, Sink::pipe, Sink::terminal),
                                            ::testing::Values(0, 1)),
                         name_of);

// A program whose reader has stopped reading waits in a write that does not
// end while it waits: an ending signal ends it all the same, the write
// giving up at it.
TEST(EndSignal, EndsAWriteThatWaits)
{
    SKIP_WITHOUT_POSIX_SIGNALS();
    TempDir dir;
    std::string input = line_of(Stop::echo_lines);
    while (input.size() < 256 * 1024) input += "a line that the program echoes\n";
    write_file(dir.path() + "/in", input);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        start_with_default_signals();
        const int in = open((dir.path() + "/in").c_str(), O_RDONLY);
        dup2(in, 0);
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execl(STOPS_PATH, STOPS_PATH, nullptr);
        _exit(127);
    }
    close(out[1]);
    // The pipe fills, as nothing reads it until the program has ended.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int unread = 0;
    while (ioctl(out[0], FIONREAD, &unread) == 0 && unread < 65536 && std::chrono::steady_clock::now() < deadline) {
        timespec a_moment{0, 1'000'000};
        nanosleep(&a_moment, nullptr);
    }
    EXPECT_GE(unread, 65536) << "the pipe never filled";
    kill(pid, SIGTERM);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) {
        timespec a_moment{0, 1'000'000};
        nanosleep(&a_moment, nullptr);
    }
    if (std::chrono::steady_clock::now() >= deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "the program still waited in its write";
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    close(out[0]);
}

}  // namespace
