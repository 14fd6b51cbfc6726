// The routine names and program-text places of a Windows program, for
// the back-trace of the run-time error report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "backtrace_places.hpp"
#include "platform.hpp"

namespace conrt::platform {

// Read by GCC's back-trace library from the program's own file: the routine
// names from the symbol table the linker leaves in it, the lines and the
// routines inlined into others from its debug information.
// Any of them may be missing; what is missing stays unknown.
class CodePlaces {
public:
    CodePlaces();
    CodePlaces(const CodePlaces&) = delete;
    CodePlaces& operator=(const CodePlaces&) = delete;

    // The places of the instruction at pc, an address of this process: the
    // innermost routine first, then each routine it was inlined into, out
    // to the one that holds the code.
    std::vector<CodePlace> at(std::uintptr_t pc) const;

private:
    std::uintptr_t image_start_ = 0;  // the program's own code lies in here
    std::uintptr_t image_end_ = 0;
    // The file's addresses are those of the image at the base it prefers;
    // the loader may have put it elsewhere.
    std::uintptr_t relocation_ = 0;
    // The library keeps the path, not a copy, and opens the file at the
    // first question; hence no copies of this object.
    std::string path_;
    backtrace_state* state_ = nullptr;
};

}  // namespace conrt::platform
