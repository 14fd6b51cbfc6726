/*
 * Runs a command in a tmux server of its own and lets a test type into it and read its screen.
 * Each action is a separate run of the tmux client, which finds the server through the socket in
 * state_. The same directory holds the script run in the pane and the notes it leaves: the
 * terminal settings before and after the command, and its exit code. The waiting methods poll,
 * capturing the screen anew or looking for the exit code file.
 */
#include "tmux_session.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "run_program.hpp"

namespace testing_support {

#ifdef CONRT_UNDER_WINE
// wine's console takes one call of about half a millisecond for each write
// operation: the 727 rows of queens with ten take it some 15 s.
const std::chrono::seconds TmuxSession::patience{60};
#else
const std::chrono::seconds TmuxSession::patience{10};
#endif

namespace {

// Asks `done` every 20 ms until it holds (true) or the deadline passes (false).
bool poll(const std::function<bool()>& done)
{
    auto until = std::chrono::steady_clock::now() + TmuxSession::patience;
    for (;;) {
        // Asked before the deadline is looked at, so a condition that already holds succeeds at
        // once.
        if (done()) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

// Inside single quotes the shell takes each character as it is except the quote itself, which is
// written by closing the quotes, adding an escaped one and opening them again: it's becomes
// 'it'\''s'.
std::string TmuxSession::shell_word(const std::string& s)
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

TmuxSession::TmuxSession(const std::string& command, const std::string& directory, int width, int height)
    : state_(make_temp_dir()), height_(height)
{
    write_file(state_ + "/tmux.conf", "set -g escape-time 10\n");
    // In the script, the trap keeps the shell alive when Ctrl-C reaches it along with the command;
    // being trapped, not ignored, the signal has its default effect in the command. The exit code
    // is renamed into place last, so once `rc` exists both it and `after` are complete. The sleep
    // keeps the pane open, so the final screen can still be read.
    const std::string notes = shell_word(state_);
    // clang-format off
    write_file(state_ + "/run.sh", "trap : INT\n"
                                   "stty -g > " + notes + "/before\n" +
                                       command + "\n"
                                       "echo $? > " + notes + "/rc.tmp\n"
                                       "stty -g > " + notes + "/after\n"
                                       "mv " + notes + "/rc.tmp " + notes + "/rc\n"
                                       "exec sleep 3600\n");
    // clang-format on
    tmux({"-f", state_ + "/tmux.conf", "new-session", "-d", "-x", std::to_string(width), "-y", std::to_string(height),
          "-c", directory, "-e", "LANG=C.UTF-8", "sh " + shell_word(state_ + "/run.sh")});
}

TmuxSession::~TmuxSession()
{
    // The server goes first, since its socket and the script's notes lie in the directory removed
    // next.
    tmux({"kill-server"});
    std::error_code ignored;
    std::filesystem::remove_all(state_, ignored);
}

std::string TmuxSession::tmux(const std::vector<std::string>& arguments)
{
    RunOptions options;
    options.arguments = {"-u", "-S", state_ + "/tmux.sock"};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    // Only the output is passed on: a tmux call that fails looks like one that printed nothing.
    return run_program("tmux", options).output;
}

std::string TmuxSession::pane_value(const std::string& format)
{
    std::string value = tmux({"display", "-p", "-t", "0", format});
    // Drops the newline tmux ends its answer with. For an empty answer the search gives npos, and
    // npos + 1 is 0, so the erase is still valid.
    value.erase(value.find_last_not_of('\n') + 1);
    return value;
}

#ifdef CONRT_UNDER_WINE
// wine's console turns the terminal's echo off only some time after the
// program's first output is on the screen; keys typed before then would be
// echoed twice, by the terminal and by wine. Once off, it stays off while the
// program runs.
void TmuxSession::wait_for_the_console()
{
    if (console_ready_) return;
    RunOptions options;
    options.arguments = {"-a", "-F", pane_value("#{pane_tty}")};
    auto echo_off = [&] {
        std::istringstream flags(run_program("stty", options).output);
        for (std::string flag; flags >> flag;) {
            if (flag == "-echo") return true;
        }
        return false;
    };
    poll(echo_off);
    // Set even when the wait ran out, so a session pays for it once at most.
    console_ready_ = true;
}
#else
void TmuxSession::wait_for_the_console() {}
#endif

void TmuxSession::type(const std::string& text)
{
    wait_for_the_console();
    // With -l the text is sent as characters; without it a word such as Enter would be taken as
    // the name of a key, which is what press relies on.
    tmux({"send-keys", "-t", "0", "-l", text});
}

void TmuxSession::press(const std::vector<std::string>& keys)
{
    wait_for_the_console();
    std::vector<std::string> arguments{"send-keys", "-t", "0"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    tmux(arguments);
}

std::vector<std::string> TmuxSession::screen()
{
    std::istringstream in(screen_text());
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    // Makes every index from 0 to height_ - 1 valid for row, even when the capture came back
    // empty.
    rows.resize(static_cast<std::size_t>(height_));
    return rows;
}

std::string TmuxSession::row(int r) { return screen()[static_cast<std::size_t>(r)]; }

std::string TmuxSession::screen_text()
{
    last_screen_ = tmux({"capture-pane", "-p", "-t", "0"});
    return last_screen_;
}

// Unlike pane_value, this keeps the newline after the answer.
std::string TmuxSession::cursor() { return tmux({"display", "-p", "-t", "0", "#{cursor_x},#{cursor_y}"}); }

bool TmuxSession::wait_until(const std::function<bool(const std::string&)>& ready)
{
    return poll([&] { return ready(screen_text()); });
}

bool TmuxSession::wait_for_text(const std::string& text)
{
    return wait_until([&](const std::string& s) { return s.find(text) != std::string::npos; });
}

void TmuxSession::wait_for(const std::function<bool()>& done, const std::string& what)
{
    // `done` does not look at the screen, but going through wait_until captures it at each try, so
    // the failure message shows the latest one. FAIL returns from this function only; the calling
    // test goes on.
    if (!wait_until([&](const std::string&) { return done(); })) {
        FAIL() << "no " << what << " within " << patience.count() << " s; the screen:\n" << last_screen_;
    }
}

int TmuxSession::exit_code()
{
    // -1 means that the command did not end in time.
    if (!poll([&] { return access((state_ + "/rc").c_str(), F_OK) == 0; })) return -1;
    int code = -1;
    std::ifstream(state_ + "/rc") >> code;
    // Leaves the final screen in last_screen_.
    screen_text();
    return code;
}

// Meaningful only after exit_code has seen the command end; until then `after` may be absent and
// read as empty.
bool TmuxSession::terminal_restored() { return read_file(state_ + "/after") == read_file(state_ + "/before"); }

pid_t TmuxSession::program_pid()
{
    const std::string shell = pane_value("#{pane_pid}");
    // The kernel lists the child processes separated by blanks, and stol stops after the first
    // number. It throws when the list is empty, so the command must still be running.
    return static_cast<pid_t>(std::stol(read_file("/proc/" + shell + "/task/" + shell + "/children")));
}

}  // namespace testing_support
