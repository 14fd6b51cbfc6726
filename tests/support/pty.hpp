// A program on a pseudo-terminal whose other end the test plays: it answers
// the program's cursor position question, types its answers as the output
// asks for them, and keeps every byte the program sends.
#pragma once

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
};

// Runs `argv` (the program's path first) on an 80 x 25 pseudo-terminal
// with LANG=C.UTF-8, answering the cursor position question with
// `position` (by default as a terminal with its cursor at the top left). A
// run that goes quiet for 10 s is ended with exit code -1.
PtyRun run_on_pty(const std::vector<std::string>& argv, const std::vector<Answer>& answers,
                  const std::string& position = "\x1b[1;1R");

}  // namespace testing_support
