// Floating-point arithmetic traps for the whole process: an invalid
// operation stops the program with 207, a division by zero with 200, an
// overflow with 205, and on Linux so do the library's calls that meet them
// inside (strtod("1e999") and std::stod("1e400") with 205, log(0.0) with
// 200).
// While an IeeeResults lives, the calling thread's operations do not trap
// but give the IEEE results, infinities and NaNs:
//
//     {
//         IeeeResults ieee;
//         double x = std::log(y);  // -inf for 0.0, NaN for -1.0
//         ...
//     }
//
// When it ends, the traps are as they were when it began; the flags of the
// operations inside are cleared, so they stop nothing later.
#pragma once

namespace conrt {

class IeeeResults {
public:
    IeeeResults();
    ~IeeeResults();
    IeeeResults(const IeeeResults&) = delete;
    IeeeResults& operator=(const IeeeResults&) = delete;

private:
    bool traps_were_on_;
};

}  // namespace conrt
