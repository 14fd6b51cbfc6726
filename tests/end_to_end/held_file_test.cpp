// A file that one program holds open cannot be opened by another: the
// holder is a program of this build too, so the rule is the one between the
// build's own programs, wherever they run.

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "stops.hpp"

namespace {

using namespace std::chrono_literals;
using testing_support::run_program;
using testing_support::RunOptions;

// Runs `stops` holding the file `name` in `directory` until destroyed.
class Holder {
public:
    Holder(const std::string& directory, const std::string& name)
        : stops_(STOPS_PATH, RunOptions{.directory = directory, .output_file = "/dev/null"})
    {
        if (!stops_.send(line_of(Stop::hold_file) + name + "\n")) return;
        auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!std::filesystem::exists(directory + "/ready")) {
            if (std::chrono::steady_clock::now() > deadline) return;
            std::this_thread::sleep_for(10ms);
        }
        holding_ = true;
    }

    bool holding() const { return holding_; }

private:
    testing_support::RunningProgram stops_;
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
