/*
 * Starts a program in a forked child with pipes for its standard streams and gathers what it
 * writes and how it ends. The order is construction, any number of sends, then finish, which
 * closes the input, reads output and errors to their ends and waits for the child. finish sets
 * pid_ to -1, which tells the destructor that nothing is left to do. run_program goes through the
 * same steps in one call.
 */
#include "run_program.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace testing_support {

namespace {

// The slow mode's pieces and pauses.
constexpr std::size_t slow_piece = 5;
constexpr auto slow_pause = std::chrono::milliseconds(2);

}  // namespace

void set_limits(const std::vector<Limit>& limits)
{
    for (const Limit& l : limits) {
        // The hard limit is lowered with the soft one, so an unprivileged program cannot raise it
        // again.
        rlimit r{l.value, l.value};
        setrlimit(l.resource, &r);
    }
}

RunningProgram::RunningProgram(const std::string& path, const RunOptions& options) : slow_(options.slow_non_blocking)
{
    if (!options.held_file.empty()) {
        // The child inherits this descriptor and with it the lock; O_CLOEXEC drops its copy at the
        // exec, so the lock is the test's alone and ends when finish closes held_.
        held_ = open(options.held_file.c_str(), O_RDONLY | O_CLOEXEC);
        if (held_ < 0 || flock(held_, LOCK_EX | LOCK_NB) != 0) throw std::runtime_error("hold " + options.held_file);
    }

    int in_pipe[2];
    int out_pipe[2];
    int err_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe");
    if (slow_) {
        // The program's ends; the smallest pipe fills after a page.
        fcntl(out_pipe[1], F_SETPIPE_SZ, 4096);
        // The flag belongs to the open pipe end, not to the descriptor number, so it survives the
        // dup2 in the child. The test's own ends stay blocking.
        if (fcntl(in_pipe[0], F_SETFL, O_NONBLOCK) != 0 || fcntl(out_pipe[1], F_SETFL, O_NONBLOCK) != 0) {
            throw std::runtime_error("O_NONBLOCK");
        }
    }

    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
        dup2(in_pipe[0], STDIN_FILENO);
        if (options.output_file) {
            // Opened before the chdir below, so a relative path is taken from the test's current
            // directory, not from `directory`.
            int fd = open(options.output_file->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0) _exit(126);
            dup2(fd, STDOUT_FILENO);
            close(fd);
        } else {
            dup2(out_pipe[1], STDOUT_FILENO);
        }
        dup2(err_pipe[1], STDERR_FILENO);
        // A child that kept the write end of its own input would never see that input end.
        close(in_pipe[0]);
        close(in_pipe[1]);
        close(out_pipe[0]);
        close(out_pipe[1]);
        close(err_pipe[0]);
        close(err_pipe[1]);
        for (const std::string& e : options.environment) putenv(const_cast<char*>(e.c_str()));
        for (int fd : options.closed_descriptors) close(fd);
        if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
        set_limits(options.limits);
        // send ignores SIGPIPE in the test process, and an ignored signal stays ignored across an
        // exec. The default is restored before the ignored_signals loop, so that a test can still
        // ask for SIGPIPE to be ignored.
        signal(SIGPIPE, SIG_DFL);
        sigset_t blocked;
        sigemptyset(&blocked);
        for (int s : options.blocked_signals) sigaddset(&blocked, s);
        sigprocmask(SIG_BLOCK, &blocked, nullptr);
        for (int s : options.ignored_signals) signal(s, SIG_IGN);
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const std::string& a : options.arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // A name without a slash is looked up in PATH; a relative path with one is resolved after
        // the chdir.
        execvp(path.c_str(), argv.data());
        _exit(127);
    }
    // The reads in finish reach their end only once no write end is open, so the test must give up
    // its copies.
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    input_ = in_pipe[1];
    output_ = out_pipe[0];
    errors_ = err_pipe[0];
}

RunningProgram::~RunningProgram()
{
    if (pid_ > 0) finish();
}

bool RunningProgram::send(const std::string& bytes)
{
    // The input is small; a program that stops reading early closes its end,
    // which the write sees as a broken pipe, not as a signal.
    signal(SIGPIPE, SIG_IGN);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        std::size_t piece = bytes.size() - sent;
        if (slow_) {
            // In slow mode 12 bytes go out as 5, 5 and 2, with a pause before each.
            piece = std::min(piece, slow_piece);
            std::this_thread::sleep_for(slow_pause);
        }
        ssize_t n = write(input_, bytes.data() + sent, piece);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

RunResult RunningProgram::finish()
{
    // This is the end of input that a program reading to the end waits for.
    close(input_);

    RunResult result;
    char buf[65536];
    for (;;) {
        std::size_t piece = sizeof buf;
        if (slow_) {
            piece = 64 * slow_piece;
            std::this_thread::sleep_for(slow_pause);
        }
        ssize_t n = read(output_, buf, piece);
        if (n <= 0) break;
        result.output.append(buf, static_cast<std::size_t>(n));
    }
    close(output_);
    // Standard error carries a few lines at most, so it is read after the output.
    for (;;) {
        ssize_t n = read(errors_, buf, sizeof buf);
        if (n <= 0) break;
        result.errors.append(buf, static_cast<std::size_t>(n));
    }
    close(errors_);

    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    if (held_ >= 0) close(held_);
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

RunResult run_program(const std::string& path, const RunOptions& options)
{
    RunningProgram program(path, options);
    // The result is not needed: a program that stops reading early still has its output and exit
    // code collected.
    program.send(options.input);
    return program.finish();
}

}  // namespace testing_support
