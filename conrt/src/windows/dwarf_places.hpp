// The program-text places of code addresses, decoded from the bytes of a
// program's DWARF debug information: the line tables and the entries of the
// routines inlined into others. It takes the sections' bytes from whoever
// found them in the program's file, so it builds and is tested everywhere,
// though only the Windows back-trace needs it (the POSIX one has GCC's own
// library).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform.hpp"

namespace conrt::platform {

// The bytes of one section of the program's file; none when it has no such
// section.
struct Section {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

// The zero-terminated text at `offset` of a table of texts, cut at its end;
// empty beyond it.
std::string text_at(const Section& texts, std::uint64_t offset);

struct DebugSections {
    Section info, abbrev, line, str, line_str, str_offsets, addr, rnglists, ranges;
};

class DwarfPlaces {
public:
    DwarfPlaces() = default;  // knows no place

    // Reads the line tables and the inlined calls from the sections, whose
    // addresses are `relocation` away from those of the code that runs. What
    // is missing or cannot be read stays unknown.
    DwarfPlaces(const DebugSections& debug, std::intptr_t relocation);

    // The places of the instruction at pc: the innermost inlined routine
    // first, then each routine it was inlined into, out to the one that holds
    // the code, whose name is left to the caller (the symbol table names
    // every routine, the entries only the inlined ones here).
    std::vector<CodePlace> at(std::uintptr_t pc) const;

private:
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
    // The files of each unit's line table, by its offset in the section.
    using UnitFiles = std::map<std::uint64_t, std::vector<std::uint32_t>>;

    UnitFiles read_lines(const DebugSections& debug, std::intptr_t relocation);
    void read_inlined(const DebugSections& debug, const UnitFiles& unit_files, std::intptr_t relocation);
    std::string routine_name(std::uint64_t origin) const;

    static constexpr std::uint32_t no_file = 0xFFFFFFFF;

    std::vector<Row> rows_;  // by address, each run in order
    std::vector<std::string> files_;
    std::vector<Inlined> inlined_;
    std::map<std::uint64_t, Origin> origins_;  // by the entry's offset
};

}  // namespace conrt::platform
