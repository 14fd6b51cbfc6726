#include "child_program.hpp"

#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "streams.hpp"
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <stdexcept>

#include <conrt/conrt.hpp>

#include "program_state.hpp"
#include "test_files.hpp"

namespace testing_support {

void start_as_program()
{
    static const bool started = (conrt::start_up(), true);
    (void)started;
}

#ifdef _WIN32
// The child of a death test runs the test from its start up to the death
// test, so it has made and filled a fresh directory of its own. The test
// names its directory in the environment, which the child inherits and
// keeps.
ChildResult run_as_program(const std::function<void()>& body)
{
    const char* const variable = "CONRT_TEST_CHILD_DIRECTORY";
    const bool in_child = !GTEST_FLAG_GET(internal_run_death_test).empty();
    if (!in_child) _putenv_s(variable, std::filesystem::current_path().string().c_str());
    const std::filesystem::path dir = std::getenv(variable);
    const std::filesystem::path output_path = dir / ".child-output";
    ChildResult result;
    EXPECT_EXIT(
        {
            const std::filesystem::path own = std::filesystem::current_path();
            std::filesystem::current_path(dir);
            if (own != dir) std::filesystem::remove_all(own);
            int fd = _open(output_path.string().c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0644);
            if (fd < 0) std::exit(126);
            _dup2(fd, 1);
            _close(fd);
            SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(1)));
            start_as_program();
            // The streams may have been bound to the standard handles
            // before: bound anew to the one just set.
            conrt::open_standard_streams();
            body();
            conrt::end_program();
        },
        [&](int code) {
            result.exit_code = code;
            return true;
        },
        "");
    result.output = read_file(output_path.string());
    std::filesystem::remove(output_path);
    return result;
}
#else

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
        // The limits are the body's: the start-up sets its memory aside
        // first, as a program's does before its first statement.
        start_as_program();
        set_limits(limits);
        conrt::start(conrt::Mode::plain);
        body();
        conrt::end_program();
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ChildResult result;
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    result.output = read_file(output_path);
    std::filesystem::remove(output_path);
    return result;
}
#endif

}  // namespace testing_support
