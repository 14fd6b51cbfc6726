/*
 * Runs a program in a detached tmux session and reads its window back as text. Each operation
 * starts the tmux client through tmux(), on the socket this object owns. Keys are sent without
 * waiting for the program to react, so wait_until polls the screen until the expected state shows.
 */
#include "tmux_session.hpp"

#include <regex>
#include <stdexcept>
#include <thread>

#include "run_program.hpp"

namespace testing_support {

namespace {

// Inside single quotes the shell expands nothing; a quote in the text closes them, adds an escaped
// quote and opens them again, so it's becomes 'it'\''s'.
std::string quoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') {
            q.append("'\\''");
        } else {
            q.push_back(c);
        }
    }
    q.push_back('\'');
    return q;
}

}  // namespace

TmuxSession::TmuxSession(const std::string& program, const std::string& directory, int width, int height,
                         const std::vector<std::string>& arguments)
    : socket_(make_temp_dir() + "/tmux.sock")
{
    std::string command = "cd ";
    command.append(quoted(directory)).append(" && ").append(quoted(program));
    for (const std::string& a : arguments) command.append(" ").append(quoted(a));
    // The echo also runs when cd fails, and then shows the code of cd. The sleep keeps the window
    // alive; without it the session would end and its screen be lost.
    command.append("; echo \"[exit $?]\"; exec sleep 3600");
    // Reading /dev/null as the configuration keeps the user's own tmux settings out of the test.
    tmux({"-f", "/dev/null", "new-session", "-d", "-x", std::to_string(width), "-y", std::to_string(height),
          "-e", "LANG=C.UTF-8", "-e", "LC_ALL=C.UTF-8", "sh", "-c", command});
    // Keys reach the program at once: no waiting after an Esc.
    tmux({"set-option", "-g", "escape-time", "0"});
}

TmuxSession::~TmuxSession() { tmux({"kill-server"}); }

std::string TmuxSession::tmux(const std::vector<std::string>& arguments)
{
    RunOptions options;
    options.arguments = {"-S", socket_};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    return run_program("tmux", options).output;
}

// With -l, "Enter" is typed as five letters and not pressed as a key.
void TmuxSession::type(const std::string& text) { tmux({"send-keys", "-l", text}); }

void TmuxSession::press(const std::vector<std::string>& keys)
{
    std::vector<std::string> arguments{"send-keys"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    tmux(arguments);
}

std::vector<std::string> TmuxSession::screen()
{
    std::string text = screen_text();
    std::vector<std::string> rows;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        rows.push_back(text.substr(start, end - start));
    }
    return rows;
}

std::string TmuxSession::screen_text()
{
    last_screen_ = tmux({"capture-pane", "-p"});
    return last_screen_;
}

bool TmuxSession::wait_until(const std::function<bool(const std::string&)>& ready, std::chrono::milliseconds deadline)
{
    auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        // The screen is checked before the clock, so ready is called at least once, and on success
        // last_screen_ holds the screen that met it.
        if (ready(screen_text())) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool TmuxSession::wait_for_text(const std::string& text, std::chrono::milliseconds deadline)
{
    return wait_until([&](const std::string& s) { return s.find(text) != std::string::npos; }, deadline);
}

int TmuxSession::wait_for_exit(std::chrono::milliseconds deadline)
{
    std::smatch m;
    static const std::regex exit_line("\\[exit ([0-9]+)\\]");
    if (!wait_until([&](const std::string& s) { return std::regex_search(s, exit_line); }, deadline)) return -1;
    // Searched again in last_screen_, because the match refers to the string searched and the one
    // given to the lambda is a temporary. "[exit 3]" gives 3.
    std::regex_search(last_screen_, m, exit_line);
    return std::stoi(m[1]);
}

}  // namespace testing_support
