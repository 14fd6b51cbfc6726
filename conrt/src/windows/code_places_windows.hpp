// The routine names and program-text positions of a Windows program, for
// the back-trace of the run-time error report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "windows/dwarf_places.hpp"
#include "platform.hpp"

namespace conrt::platform {

// Read from the program's own file: the routine names from the symbol table
// the linker leaves in it, the lines and the routines inlined into others
// from its debug information.
// Any of them may be missing; what is missing stays unknown.
class CodePlaces {
public:
    CodePlaces();

    // The places of the instruction at pc, an address of this process: the
    // innermost routine first, then each routine it was inlined into, out
    // to the one that holds the code.
    std::vector<CodePlace> at(std::uintptr_t pc) const;

private:
    struct Routine {
        std::uintptr_t address;
        std::string name;
    };

    void read_symbols(const std::vector<unsigned char>& image, std::size_t symbols, std::size_t count,
                      const unsigned char* sections, unsigned section_count);

    std::uintptr_t image_start_ = 0;  // the program's own code lies in here
    std::uintptr_t image_end_ = 0;
    std::vector<Routine> routines_;  // by address
    DwarfPlaces dwarf_;
};

}  // namespace conrt::platform
