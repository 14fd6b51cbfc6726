#include "pty.hpp"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

PtyRun run_on_pty(const std::vector<std::string>& argv, const std::vector<Answer>& answers, const std::string& position)
{
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid == 0) {
        setenv("LANG", "C.UTF-8", 1);
        execv(args[0], args.data());
        _exit(127);
    }
    PtyRun run;
    if (pid < 0) return run;
    std::size_t next = 0;
    std::size_t answered = 0;  // the length of the output when the last answer was typed
    char buf[65536];
    for (;;) {
        // A program that stops answering is ended, and the run fails.
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;  // EIO: the program has ended and closed the terminal
        std::size_t before = run.output.size();
        run.output.append(buf, static_cast<std::size_t>(n));
        // The question may have arrived split over two reads.
        if (run.output.find("\x1b[6n", before >= 3 ? before - 3 : 0) != std::string::npos) {
            if (write(master, position.data(), position.size()) != static_cast<ssize_t>(position.size())) break;
        }
        if (next < answers.size() && run.output.find(answers[next].after, answered) != std::string::npos) {
            answered = run.output.size();
            const std::string& t = answers[next++].type;
            if (write(master, t.data(), t.size()) != static_cast<ssize_t>(t.size())) break;
        }
    }
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    return run;
}

}  // namespace testing_support
