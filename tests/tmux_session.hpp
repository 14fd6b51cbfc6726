// A program on a real terminal: a tmux server of the test's own, with one
// window of a fixed size, driven by typed keys and read back from the screen.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

class TmuxSession {
public:
    // Starts `program` (with `arguments`) in `directory` in a window of
    // width x height, with LANG=C.UTF-8. When the program ends, the line
    // "[exit N]" shows its exit code and the window stays.
    TmuxSession(const std::string& program, const std::string& directory, int width = 80, int height = 25,
                const std::vector<std::string>& arguments = {});
    ~TmuxSession();  // kills this test's server only

    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Types the text literally (UTF-8).
    void type(const std::string& text);
    // Presses keys by tmux's names: "Enter", "Left", "F1", "Escape" ...
    void press(const std::vector<std::string>& keys);

    // The visible screen, one line per row, trailing blanks removed.
    std::vector<std::string> screen();
    std::string screen_text();

    // Polls the screen until `ready` holds or the deadline passes; the
    // screen last seen is kept for the failure message.
    bool wait_until(const std::function<bool(const std::string&)>& ready,
                    std::chrono::milliseconds deadline = std::chrono::seconds(20));
    bool wait_for_text(const std::string& text, std::chrono::milliseconds deadline = std::chrono::seconds(20));

    // The exit code shown once the program has ended, or -1 at the deadline.
    int wait_for_exit(std::chrono::milliseconds deadline = std::chrono::seconds(20));

    const std::string& last_screen() const { return last_screen_; }

private:
    std::string tmux(const std::vector<std::string>& arguments);

    std::string socket_;
    std::string last_screen_;
};

}  // namespace testing_support
