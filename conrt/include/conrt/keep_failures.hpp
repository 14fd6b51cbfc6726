// A failed operation of a file or of the console streams stops the program
// with its failure code (errors.hpp). For a stretch of its code a program
// can have the code left for it to take instead, as a game does that loads
// a high-score file which may not be there yet:
//
//     {
//         KeepFailures keep;
//         reset(scores);
//         if (take_failure() == 0) {
//             best = read_int(scores);
//             close(scores);
//         }
//     }
//
// While a KeepFailures lives, the input/output check after each operation
// leaves a failure's code pending rather than stopping. A pending code is
// the first failure's: as outside the stretch, every operation does nothing
// while a code is pending (read_int yields 0, read_text_line an empty
// text), so the program takes the code after each operation whose failure
// it means to meet, or once after a run of them. Run-time errors that are
// no failure of an operation (run_error, a division by zero, exhausted
// memory) stop the program inside the stretch too.
//
// A KeepFailures inside another belongs to the same stretch: a code left
// untaken when the inner one ends stays pending for the outer one. When
// the outermost ends with a code untaken, the program stops with it as it
// would have stopped without the guard, its report naming the place right
// after the operation that failed: a failure the program did not look at
// is never lost. A program that ends inside the stretch (end_program,
// halt_program, a return from main) ends as it asks, without that stop.
#pragma once

#include <cstdint>

namespace conrt {

class KeepFailures {
public:
    KeepFailures();
    ~KeepFailures();
    KeepFailures(const KeepFailures&) = delete;
    KeepFailures& operator=(const KeepFailures&) = delete;
};

// The pending failure code, which is cleared, so that the operations work
// again; 0 when nothing failed. Outside a KeepFailures always 0, as a
// failure stops the program there.
std::uint16_t take_failure();

}  // namespace conrt
