// A program on a pseudo-terminal whose other end the test plays: it answers
// the program's cursor position question, types its answers as the output
// asks for them, and keeps every byte the program sends.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct Answer {
    std::string after;  // once the output since the last answer holds this ...
    std::string type;   // ... the terminal sends this
};

struct PtyRun {
    std::string output;  // all the program sent to the terminal
    int exit_code = -1;  // -1 when ended by a signal
    int signal = 0;      // the signal that ended it, or 0
    // When each timed piece went out, in milliseconds after the one before
    // it (the first after the cursor position answer).
    std::vector<long long> typed_after_ms;
};

// A signal sent to the program `after_us` microseconds after the last
// answer was typed, or after its start when there are no answers.
struct SignalAt {
    int signal;
    long long after_us;
};

// Runs `argv` (the program's path first) on an 80 x 25 pseudo-terminal
// with LANG=C.UTF-8, answering the cursor position question with
// `position` (by default as a terminal with its cursor at the top left),
// and sending it `signal_at` if given. A run that goes quiet for 10 s is
// ended with exit code -1.
PtyRun run_on_pty(const std::vector<std::string>& argv, const std::vector<Answer>& answers,
                  const std::string& position = "\x1b[1;1R", std::optional<SignalAt> signal_at = {});

// Typed input of a run whose output asks for nothing: each piece is sent
// `after_ms` milliseconds after the one before it, the first after the
// cursor position answer. The delays are the input's own timing, as a
// terminal delivers a sequence whose tail comes late.
struct Timed {
    int after_ms;
    std::string type;
};

// Runs `body` in a child process on an 80 x 25 pseudo-terminal, its
// standard input and output, the child's exit code being what `body`
// returns; the cursor position question is answered with `position`.
PtyRun run_on_pty(const std::function<int()>& body, const std::vector<Timed>& typed, const std::string& position);

// The escape sequences of a terminal's output by their final byte, and how
// many of each; "?" collects the sequences with a private marker, "^" the
// escapes that start no CSI.
std::map<char, int> sequences(const std::string& out);

}  // namespace testing_support
