// The routine names and program-text positions of a Windows program, for
// the back-trace of the run-time error report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform.hpp"

namespace conrt::platform {

// Read from the program's own file: the routine names from the symbol table
// the linker leaves in it, the lines from the line tables of its debug
// information. Either may be missing; what is missing stays unknown.
class CodePlaces {
public:
    CodePlaces();

    // The place of the instruction at pc, an address of this process.
    CodePlace at(std::uintptr_t pc) const;

private:
    struct Routine {
        std::uintptr_t address;
        std::string name;
    };
    // One row of a line table: the code from `address` up to the next row's
    // address comes from `line` of file `file`; an end row closes a run.
    struct Row {
        std::uintptr_t address;
        std::uint32_t file;  // index into files_
        int line;
        bool end;
    };

    void read_symbols(const std::vector<unsigned char>& image, std::size_t symbols, std::size_t count,
                      const unsigned char* sections, unsigned section_count);
    void read_lines(const unsigned char* lines, std::size_t size, const unsigned char* line_strings,
                    std::size_t line_strings_size, std::intptr_t relocation);

    static constexpr std::uint32_t no_file = 0xFFFFFFFF;

    std::uintptr_t image_start_ = 0;  // the program's own code lies in here
    std::uintptr_t image_end_ = 0;
    std::vector<Routine> routines_;  // by address
    std::vector<Row> rows_;          // by address, each run in order
    std::vector<std::string> files_;
};

}  // namespace conrt::platform
