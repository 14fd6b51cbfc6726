// A program on a real terminal: a tmux server of the test's own, with one
// window of a fixed size, driven by typed keys and read back from the screen.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

class TmuxSession {
public:
    // Runs the shell command line `command` in `directory`, in a window of
    // width x height with LANG=C.UTF-8, from a shell that outlives Ctrl-C,
    // notes the terminal's mode before and after and the exit code, and then
    // keeps the window as the program left it.
    TmuxSession(const std::string& command, const std::string& directory, int width = 80, int height = 25);
    ~TmuxSession();  // kills this test's server only

    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // A word of the shell's command language, for building `command`.
    static std::string shell_word(const std::string& s);

    // Types the text literally (UTF-8).
    void type(const std::string& text);
    // Presses keys by tmux's names ("Enter", "Left", "F1", "C-c" ...); any
    // other word is typed as it is.
    void press(const std::vector<std::string>& keys);

    // The visible screen, one string per row, blanks at the ends of rows
    // removed.
    std::vector<std::string> screen();
    std::string row(int r);
    std::string screen_text();
    const std::string& last_screen() const { return last_screen_; }
    // The cursor as "column,row\n", both counted from 0.
    std::string cursor();

    // Polls the screen until `ready` holds or the deadline passes.
    bool wait_until(const std::function<bool(const std::string&)>& ready);
    bool wait_for_text(const std::string& text);
    // Polls until `done` holds; at the deadline the test fails, naming `what`
    // and showing the screen.
    void wait_for(const std::function<bool()>& done, const std::string& what);

    // The program's exit code once it has ended; -1 at the deadline.
    int exit_code();
    // The terminal's mode after the program is the mode before it.
    bool terminal_restored();
    // The process id of the program, the child of the window's shell.
    pid_t program_pid();

    // Any other tmux command, on this test's server.
    std::string tmux(const std::vector<std::string>& arguments);

    // How long to wait for what a test expects.
    static const std::chrono::seconds patience;

private:
    // Before the first key: under wine, until its console has the terminal.
    void wait_for_the_console();
    // A value of the window's pane by its tmux format ("#{pane_tty}" ...).
    std::string pane_value(const std::string& format);

    std::string state_;  // the socket, the shell script and what it notes
    int height_;
    std::string last_screen_;
    bool console_ready_ = false;
};

}  // namespace testing_support
