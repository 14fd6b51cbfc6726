// depsort on the TOPO.DTA that the input describes. Its whole algorithm is
// its main block, which ends the process, so each input runs the program
// itself, in a folder of its own. What it prints must be the pairs as read,
// then a valid partial order: every element at most once, each after all
// its predecessors; and the elements it leaves out must be just those that
// a cycle holds back (each has a predecessor left out too), reported with
// the cycle message exactly when there are any.
//
// The input: two bytes per pair, small numbers so that elements repeat and
// cycles form, with separators of any kind; the reading rules have a
// target of their own.

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <conrt/cp852.hpp>

namespace {

using namespace conrt::literals;

const std::string cycle_message = "Tato množina není částečně uspořádána"_cp852;

// The folder of this process's runs, removed when the fuzzing ends.
const char* folder()
{
    static char name[] = "/tmp/fuzz_depsort.XXXXXX";
    static const bool made = [] {
        if (mkdtemp(name) == nullptr) std::abort();
        std::atexit([] {
            unlink((std::string(name) + "/TOPO.DTA").c_str());
            rmdir(name);
        });
        return true;
    }();
    (void)made;
    return name;
}

// depsort's output and exit status; standard input is empty. The fuzzer's
// timer signal may interrupt the reads and the wait, which then go on.
std::string run_depsort(int& status)
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) std::abort();
    pid_t child = fork();
    if (child < 0) std::abort();
    if (child == 0) {
        int none = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (none < 0 || dup2(none, 0) < 0 || dup2(out[1], 1) < 0 || chdir(folder()) != 0) _exit(127);
        setenv("LSAN_OPTIONS", "suppressions=" LEAK_SUPPRESSIONS ":print_suppressions=0", 1);
        execl(DEPSORT_PATH, DEPSORT_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string output;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        output.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    pid_t ended;
    while ((ended = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    if (ended != child) std::abort();
    return output;
}

void check(bool holds)
{
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const char* const separators[] = {" ", "\r\n", "\t", "  \r\n\r\n", "\n", " \r\n "};
    std::vector<std::pair<int, int>> pairs;
    std::string file;
    for (std::size_t i = 0; i + 1 < size && pairs.size() < 200; i += 2) {
        int x = data[i] % 13 - 6;  // elements -6 ... 6
        int y = data[i + 1] % 13 - 6;
        if (x == 0) x = 7;  // a first number 0 would end the pairs
        pairs.emplace_back(x, y);
        file += std::to_string(x) + separators[data[i] / 13 % 6] + std::to_string(y) + separators[data[i + 1] / 13 % 6];
    }
    if (size % 2 == 1) file += "0\r\n";  // the pairs end with 0 or with the file

    std::ofstream(std::string(folder()) + "/TOPO.DTA", std::ios::binary) << file;
    int status = 0;
    std::string output = run_depsort(status);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "depsort ended with status %d:\n%s\n", status, output.c_str());
        std::abort();
    }

    std::vector<std::string> lines;
    for (std::size_t from = 0; from < output.size();) {
        std::size_t end = output.find("\r\n", from);
        check(end != std::string::npos);
        lines.push_back(output.substr(from, end - from));
        from = end + 2;
    }
    check(lines.size() >= pairs.size());
    std::map<int, std::vector<int>> predecessors;
    std::set<int> elements;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        auto [x, y] = pairs[k];
        check(lines[k] == std::to_string(x) + " " + std::to_string(y));
        predecessors[y].push_back(x);
        elements.insert(x);
        elements.insert(y);
    }

    std::set<int> printed;
    std::size_t k = pairs.size();
    for (; k < lines.size() && lines[k] != cycle_message; ++k) {
        int e = std::stoi(lines[k]);
        check(elements.count(e) == 1 && printed.count(e) == 0);
        for (int p : predecessors[e]) check(printed.count(p) == 1);
        printed.insert(e);
    }
    bool cycle = printed.size() < elements.size();
    check(k + (cycle ? 1 : 0) == lines.size());
    for (int e : elements) {
        if (printed.count(e) == 1) continue;
        bool held_back = false;
        for (int p : predecessors[e]) held_back = held_back || printed.count(p) == 0;
        check(held_back);
    }
    return 0;
}
