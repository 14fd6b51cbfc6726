// Runs a built program as a user would from a shell: given bytes on its
// standard input, standard output captured, in a directory of the test's
// choosing, optionally under resource limits.
#pragma once

#include <sys/resource.h>

#include <optional>
#include <string>
#include <vector>

#include "test_files.hpp"

namespace testing_support {

struct Limit {
    int resource;  // RLIMIT_AS, RLIMIT_FSIZE, RLIMIT_STACK ...
    rlim_t value;
};

struct RunOptions {
    std::vector<std::string> arguments = {};      // after the program's name
    std::string input = {};                       // bytes on standard input
    std::string directory = {};                   // current directory; empty: inherited
    std::vector<Limit> limits = {};
    std::optional<std::string> output_file = {};  // standard output to this path instead of a pipe
    std::string held_file = {};  // opened and locked by the test for the run, as another process would
    std::vector<std::string> environment = {};  // NAME=value, added to the test's own
    std::vector<int> closed_descriptors = {};  // standard descriptors the program starts without
    std::vector<int> blocked_signals = {};  // signals the program starts with blocked, as a parent may leave them
    std::vector<int> ignored_signals = {};  // signals the program starts with ignored, as nohup leaves SIGHUP
    // Both pipes non-blocking, as a parent may leave them; the input is fed
    // and the output read a few bytes at a time with pauses between, so that
    // the program finds its input empty and its output full.
    bool slow_non_blocking = false;
};

struct RunResult {
    std::string output;  // standard output, byte for byte
    std::string errors;  // standard error
    int exit_code = -1;  // -1 when ended by a signal
    int signal = 0;
};

RunResult run_program(const std::string& path, const RunOptions& options = {});

// A program started as run_program starts it, running on while the test
// goes on: the test gives it its input a piece at a time, and the program
// ends when its input does.
class RunningProgram {
public:
    // `options.input` is not sent; give it with `send`.
    RunningProgram(const std::string& path, const RunOptions& options);
    ~RunningProgram();  // as finish(), unless that is done
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // False when the program no longer reads its input.
    bool send(const std::string& bytes);
    // Ends the input, reads all the program writes and waits for its end.
    RunResult finish();
    int pid() const { return pid_; }

private:
    bool slow_;
    int held_ = -1;
    int input_ = -1;
    int output_ = -1;
    int errors_ = -1;
    int pid_ = -1;
};

// The resource limits, set in a child process before it runs its program.
void set_limits(const std::vector<Limit>& limits);

}  // namespace testing_support
