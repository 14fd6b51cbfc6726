/*
 * Runs a program in a child process, feeds it the given input, and returns its standard output
 * with its exit code or the signal that ended it. The parent sends the input, closes that pipe,
 * then reads output until end of file and only then waits for the child. Options shape the child
 * between fork and exec, or make both pipes slow and non-blocking on the program's side.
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

RunResult run_program(const std::string& path, const RunOptions& options)
{
    int held = -1;
    if (!options.held_file.empty()) {
        // The lock belongs to this open file; close-on-exec keeps the program from inheriting it,
        // so it meets a lock held by another.
        held = open(options.held_file.c_str(), O_RDONLY | O_CLOEXEC);
        if (held < 0 || flock(held, LOCK_EX | LOCK_NB) != 0) throw std::runtime_error("hold " + options.held_file);
    }

    int in_pipe[2];
    int out_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) throw std::runtime_error("pipe");
    if (options.slow_non_blocking) {
        // The program's ends; the smallest pipe fills after a page.
        fcntl(out_pipe[1], F_SETPIPE_SZ, 4096);
        if (fcntl(in_pipe[0], F_SETFL, O_NONBLOCK) != 0 || fcntl(out_pipe[1], F_SETFL, O_NONBLOCK) != 0) {
            throw std::runtime_error("O_NONBLOCK");
        }
    }
    constexpr std::size_t slow_piece = 5;
    constexpr auto slow_pause = std::chrono::milliseconds(2);

    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        dup2(in_pipe[0], STDIN_FILENO);
        if (options.output_file) {
            int fd = open(options.output_file->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0) _exit(126);
            dup2(fd, STDOUT_FILENO);
            close(fd);
        } else {
            dup2(out_pipe[1], STDOUT_FILENO);
        }
        // A copy of the input pipe's write end left open here would keep the program from ever
        // seeing end of input.
        close(in_pipe[0]);
        close(in_pipe[1]);
        close(out_pipe[0]);
        close(out_pipe[1]);
        // Done after the dup2 calls, so that standard input or output can themselves be among
        // those closed.
        for (int fd : options.closed_descriptors) close(fd);
        if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
        for (const Limit& l : options.limits) {
            rlimit r{l.value, l.value};
            setrlimit(l.resource, &r);
        }
        // An ignored signal stays ignored across exec, and the parent ignores SIGPIPE from its
        // first run on.
        signal(SIGPIPE, SIG_DFL);
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const std::string& a : options.arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(path.c_str(), argv.data());
        _exit(127);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);

    // The input is small; a program that stops reading early closes its end,
    // which the write sees as a broken pipe, not as a signal.
    signal(SIGPIPE, SIG_IGN);
    std::size_t sent = 0;
    while (sent < options.input.size()) {
        std::size_t piece = options.input.size() - sent;
        if (options.slow_non_blocking) {
            // Twelve bytes go as 5, 5 and 2, so reads in between can find the pipe empty.
            piece = std::min(piece, slow_piece);
            std::this_thread::sleep_for(slow_pause);
        }
        ssize_t n = write(in_pipe[1], options.input.data() + sent, piece);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    close(in_pipe[1]);

    RunResult result;
    char buf[65536];
    for (;;) {
        std::size_t piece = sizeof buf;
        if (options.slow_non_blocking) {
            // At most 320 bytes per pause, so a fast writer can fill the pipe.
            piece = 64 * slow_piece;
            std::this_thread::sleep_for(slow_pause);
        }
        ssize_t n = read(out_pipe[0], buf, piece);
        if (n <= 0) break;
        result.output.append(buf, static_cast<std::size_t>(n));
    }
    close(out_pipe[0]);

    int status = 0;
    waitpid(pid, &status, 0);
    // Released only now, so the file stays locked for the program's whole run.
    if (held >= 0) close(held);
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

}  // namespace testing_support
