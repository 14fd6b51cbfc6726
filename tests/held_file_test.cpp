// A file that one program holds open cannot be opened by another: the
// holder is a program of this build too, so the rule is the one between the
// build's own programs, wherever they run.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "run_program.hpp"

namespace {

using namespace std::chrono_literals;
using testing_support::run_program;
using testing_support::RunOptions;

// Runs `stops` holding the file `name` in `directory` until destroyed.
class Holder {
public:
    Holder(const std::string& directory, const std::string& name)
    {
        int in[2];
        if (pipe(in) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            close(in[0]);
            close(in[1]);
            if (chdir(directory.c_str()) != 0) _exit(126);
            execl(STOPS_PATH, STOPS_PATH, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        input_ = in[1];
        std::string lines = "17\n" + name + "\n";
        if (write(input_, lines.data(), lines.size()) != static_cast<ssize_t>(lines.size())) return;
        auto deadline = std::chrono::steady_clock::now() + 20s;
        while (access((directory + "/ready").c_str(), F_OK) != 0) {
            if (std::chrono::steady_clock::now() > deadline) return;
            std::this_thread::sleep_for(10ms);
        }
        holding_ = true;
    }

    ~Holder()
    {
        if (input_ >= 0) close(input_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }

    bool holding() const { return holding_; }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    bool holding_ = false;
};

TEST(HeldFile, AnotherProgramCannotOpenIt)
{
    struct Case {
        const char* program;
        const char* file;
    };
    const Case cases[] = {
        {RUNMERGE_PATH, "data.dta"},  // rewrite
        {DEPSORT_PATH, "TOPO.DTA"},   // reset of a text file
    };
    for (const Case& c : cases) {
        testing_support::TempDir temp;
        const std::string& dir = temp.path();
        Holder holder(dir, c.file);
        ASSERT_TRUE(holder.holding()) << c.file;
        auto r = run_program(c.program, RunOptions{.directory = dir});
        EXPECT_EQ(r.exit_code, 5) << c.program;
        EXPECT_NE(r.output.find("Runtime error 5 at $"), std::string::npos) << r.output;
    }
}

}  // namespace
