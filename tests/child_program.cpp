/*
 * Runs a function as a plain-mode program in a forked child and returns its exit code and standard
 * output, passed through a file in the current directory.
 */
#include "child_program.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include <conrt/conrt.hpp>

namespace testing_support {

ChildResult run_as_program(const std::function<void()>& body, const std::vector<Limit>& limits)
{
    std::string output_path = std::filesystem::current_path() / ".child-output";
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        int fd = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) _exit(126);
        dup2(fd, STDOUT_FILENO);
        close(fd);
        // Set after the fork, so the limits bind the child and not the test process.
        for (const Limit& l : limits) {
            rlimit r{l.value, l.value};
            setrlimit(l.resource, &r);
        }
        conrt::start(conrt::Mode::plain);
        body();
        conrt::end_program();
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ChildResult result;
    // A child killed by a signal has no exit status, so exit_code then keeps its initial value.
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    result.output = read_file(output_path);
    std::filesystem::remove(output_path);
    return result;
}

}  // namespace testing_support
