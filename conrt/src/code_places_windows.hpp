// The routine names and program-text positions of a Windows program, for
// the back-trace of the run-time error report.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform.hpp"

namespace conrt::platform {

// Read from the program's own file: the routine names from the symbol table
// the linker leaves in it, the lines from the line tables of its debug
// information and the routines inlined into others from its entries.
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
    // One row of a line table: the code from `address` up to the next row's
    // address comes from `line` of file `file`; an end row closes a run.
    struct Row {
        std::uintptr_t address;
        std::uint32_t file;  // index into files_
        int line;
        bool end;
    };

    // A routine's code inlined into another: the code from `low` up to
    // `high` comes from the routine of the debug entry at `origin`, called
    // from `call_line` of file `call_file`. `depth` is how deep the entry
    // lies in its unit, so the innermost of those at one address is the
    // deepest.
    struct Inlined {
        std::uintptr_t low;
        std::uintptr_t high;
        unsigned depth;
        std::uint64_t origin;
        std::uint32_t call_file;  // index into files_
        int call_line;
    };
    // What a routine's debug entry names: its own name, its name for the
    // linker, and the entry it completes, whose names count when it has none.
    struct Origin {
        std::string name;
        std::string linkage_name;
        std::uint64_t refers_to = 0;
    };
    struct Section {
        const unsigned char* data = nullptr;
        std::size_t size = 0;
    };
    struct DebugSections {
        Section info, abbrev, line, str, line_str, str_offsets, addr, rnglists, ranges;
    };
    // The files of each unit's line table, by its offset in the section.
    using UnitFiles = std::map<std::uint64_t, std::vector<std::uint32_t>>;

    void read_symbols(const std::vector<unsigned char>& image, std::size_t symbols, std::size_t count,
                      const unsigned char* sections, unsigned section_count);
    UnitFiles read_lines(const DebugSections& debug, std::intptr_t relocation);
    void read_inlined(const DebugSections& debug, const UnitFiles& unit_files, std::intptr_t relocation);
    std::string routine_name(std::uint64_t origin) const;

    static constexpr std::uint32_t no_file = 0xFFFFFFFF;

    std::uintptr_t image_start_ = 0;  // the program's own code lies in here
    std::uintptr_t image_end_ = 0;
    std::vector<Routine> routines_;  // by address
    std::vector<Row> rows_;          // by address, each run in order
    std::vector<std::string> files_;
    std::vector<Inlined> inlined_;
    std::map<std::uint64_t, Origin> origins_;  // by the entry's offset
};

}  // namespace conrt::platform
