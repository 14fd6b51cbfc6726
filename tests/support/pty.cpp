/*
 * Both overloads of run_on_pty fork a child onto a new pseudo-terminal, then loop in the parent:
 * wait with a time limit, read what came, append it to the run's output, and write back whatever
 * has become due. One is driven by texts found in the output, the other by a clock that starts
 * with the answer to the cursor position question. A loop ends when the read finds the terminal
 * closed, a write falls short, or the child stays silent for ten seconds; finish then collects how
 * the child ended. sequences works separately, on output already gathered.
 */
#include "pty.hpp"

#include "run_program.hpp"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

namespace testing_support {

namespace {

// A child process on a new 80 x 25 pseudo-terminal, `master` its other end.
pid_t fork_on_pty(int& master)
{
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    return forkpty(&master, nullptr, nullptr, &ws);
}

// Closes the terminal and waits for the child's end.
void finish(pid_t pid, int master, PtyRun& run)
{
    // The close comes first because the child may still be running after a short write: the hangup
    // ends a child that does not handle SIGHUP, while waitpid has no time limit of its own.
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
}

// The monotonic clock is used since setting the system's time must not stretch or shorten a wait.
// 2 s and 5,500,000 ns give 2,005,500.
long long microseconds_now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

long long milliseconds_now() { return microseconds_now() / 1000; }

}  // namespace

PtyRun run_on_pty(const std::vector<std::string>& argv, const std::vector<Answer>& answers, const std::string& position,
                  std::optional<SignalAt> signal_at)
{
    // The pointers lead into the caller's strings, which outlive the exec; execv needs the null
    // pointer at the end.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int master = -1;
    pid_t pid = fork_on_pty(master);
    if (pid == 0) {
        setenv("LANG", "C.UTF-8", 1);
        start_with_default_signals();
        execv(args[0], args.data());
        // The child is a copy of the test process, so it leaves without running that process's
        // exit handlers or flushing its buffered output a second time.
        _exit(127);
    }
    PtyRun run;
    if (pid < 0) return run;
    std::size_t next = 0;
    std::size_t answered = 0;  // the length of the output when the last answer was typed
    // When the signal is due, counted anew from each answer typed.
    auto signal_due = [&] { return microseconds_now() + (signal_at ? signal_at->after_us : 0); };
    long long signal_when = signal_due();
    char buf[65536];
    for (;;) {
        // Once every answer is typed, the signal is waited for; else a
        // program that stops answering is ended, and the run fails.
        const bool signal_next = signal_at && next == answers.size();
        // An overdue signal gives a wait of 0, as ppoll rejects a negative time. 1,500,000 us
        // become 1 s and 500,000,000 ns.
        long long wait_us = signal_next ? std::max(0LL, signal_when - microseconds_now()) : 10'000'000;
        timespec wait{static_cast<time_t>(wait_us / 1'000'000), static_cast<long>(wait_us % 1'000'000 * 1000)};
        pollfd p{master, POLLIN, 0};
        int ready = ppoll(&p, 1, &wait, nullptr);
        // The signal goes out only when the wait runs out, so output already there is read first,
        // even if the signal is overdue. The reset makes it a single signal and brings back the
        // ten-second limit.
        if (ready == 0 && signal_next) {
            kill(pid, signal_at->signal);
            signal_at.reset();
            continue;
        }
        if (ready == 0) {
            kill(pid, SIGKILL);
            break;
        }
        if (ready < 0) continue;
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;  // EIO: the program has ended and closed the terminal
        // The question has 4 bytes, so at most 3 of them can lie in the earlier output. With 10
        // bytes before, the search starts at 7; one byte further back, a question already answered
        // would be found again.
        std::size_t before = run.output.size();
        run.output.append(buf, static_cast<std::size_t>(n));
        // The question may have arrived split over two reads.
        if (run.output.find("\x1b[6n", before >= 3 ? before - 3 : 0) != std::string::npos) {
            if (write(master, position.data(), position.size()) != static_cast<ssize_t>(position.size())) break;
        }
        // Only output after the last answer counts: two answers that both wait for the same prompt
        // need it printed twice, the second time in a later read. At most one answer is typed per
        // read.
        if (next < answers.size() && run.output.find(answers[next].after, answered) != std::string::npos) {
            answered = run.output.size();
            const std::string& t = answers[next++].type;
            if (write(master, t.data(), t.size()) != static_cast<ssize_t>(t.size())) break;
            signal_when = signal_due();
        }
    }
    finish(pid, master, run);
    return run;
}

PtyRun run_on_pty(const std::function<int()>& body, const std::vector<Timed>& typed, const std::string& position)
{
    int master = -1;
    pid_t pid = fork_on_pty(master);
    // No program is executed here: the child goes on as a copy of the test. _exit flushes no stdio
    // buffers, so `body` has to flush what it prints through them.
    if (pid == 0) _exit(body());
    PtyRun run;
    if (pid < 0) return run;
    std::size_t next = 0;
    long long next_at = -1;  // when the next piece is due; -1 until the answer is sent
    long long last_sent = 0;
    char buf[65536];
    for (;;) {
        // 10000 doubles as the mark of the silence limit: a wait that runs out with another value
        // means that a typed piece is due.
        int timeout = 10000;
        if (next_at >= 0 && next < typed.size())
            timeout = static_cast<int>(std::max(0LL, next_at - milliseconds_now()));
        pollfd p{master, POLLIN, 0};
        int ready = poll(&p, 1, timeout);
        if (ready == 0 && timeout == 10000) {
            kill(pid, SIGKILL);  // the child went quiet: the run fails
            break;
        }
        if (ready == 0) {
            // The delay recorded is the one that really passed, which can exceed `after_ms` when
            // output kept the loop busy.
            run.typed_after_ms.push_back(milliseconds_now() - last_sent);
            last_sent = milliseconds_now();
            const std::string& t = typed[next++].type;
            if (write(master, t.data(), t.size()) != static_cast<ssize_t>(t.size())) break;
            if (next < typed.size()) next_at = milliseconds_now() + typed[next].after_ms;
            continue;
        }
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        std::size_t before = run.output.size();
        run.output.append(buf, static_cast<std::size_t>(n));
        // With pieces to type, only the first question is answered, as next_at is set from then
        // on; with none it stays -1 and later questions are answered too.
        if (next_at < 0 && run.output.find("\x1b[6n", before >= 3 ? before - 3 : 0) != std::string::npos) {
            if (write(master, position.data(), position.size()) != static_cast<ssize_t>(position.size())) break;
            last_sent = milliseconds_now();
            if (!typed.empty()) next_at = last_sent + typed[0].after_ms;
        }
    }
    finish(pid, master, run);
    return run;
}

std::map<char, int> sequences(const std::string& out)
{
    std::map<char, int> found;
    for (std::size_t i = out.find('\x1b'); i != std::string::npos; i = out.find('\x1b', i + 1)) {
        std::size_t j = i + 1;
        if (j >= out.size() || out[j] != '[') {
            ++found['^'];  // not CSI
            continue;
        }
        bool marker = false;
        // Skips the parameter and intermediate bytes up to the final byte. Those above '9' other
        // than ';' are markers, so ESC [ ? 2 5 l counts under '?' and ESC [ 1 ; 3 1 m under 'm'. A
        // sequence cut off by the end of the output is not counted.
        for (++j; j < out.size() && out[j] >= 0x20 && out[j] <= 0x3F; ++j) marker |= out[j] > '9' && out[j] != ';';
        if (j < out.size()) ++found[marker ? '?' : out[j]];
    }
    return found;
}

}  // namespace testing_support
