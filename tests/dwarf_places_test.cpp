// The decoding of DWARF debug information that the Windows back-trace uses,
// run here on a Linux program's own sections, and checked against the
// answers of GCC's back-trace library for the same program.

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <backtrace.h>
#include <gtest/gtest.h>

#include "demangle.hpp"
#include "test_files.hpp"
#include "windows/dwarf_places.hpp"

namespace {

using conrt::platform::CodePlace;
using conrt::platform::DebugSections;
using conrt::platform::DwarfPlaces;
using conrt::platform::Section;

// A program's file and the sections of it the decoder reads.
struct ElfFile {
    std::vector<unsigned char> bytes;
    DebugSections debug;
    std::uintptr_t text_start = 0;
    std::uintptr_t text_end = 0;
};

ElfFile read_elf(const char* path)
{
    ElfFile elf;
    const std::string content = testing_support::read_file(path);
    elf.bytes.assign(content.begin(), content.end());
    const unsigned char* file = elf.bytes.data();
    Elf64_Ehdr header;
    if (elf.bytes.size() < sizeof header) return elf;
    std::memcpy(&header, file, sizeof header);
    auto section_header = [&](unsigned i) {
        Elf64_Shdr s;
        std::memcpy(&s, file + header.e_shoff + i * sizeof s, sizeof s);
        return s;
    };
    const Elf64_Shdr names = section_header(header.e_shstrndx);
    const std::pair<const char*, Section*> wanted[] = {
        {".debug_info", &elf.debug.info},         {".debug_abbrev", &elf.debug.abbrev},
        {".debug_line", &elf.debug.line},         {".debug_str", &elf.debug.str},
        {".debug_line_str", &elf.debug.line_str}, {".debug_str_offsets", &elf.debug.str_offsets},
        {".debug_addr", &elf.debug.addr},         {".debug_rnglists", &elf.debug.rnglists},
        {".debug_ranges", &elf.debug.ranges},
    };
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr s = section_header(i);
        const std::string name = reinterpret_cast<const char*>(file + names.sh_offset + s.sh_name);
        if (name == ".text") {
            elf.text_start = s.sh_addr;
            elf.text_end = s.sh_addr + s.sh_size;
        }
        for (const auto& [section_name, section] : wanted) {
            if (name == section_name) *section = Section{file + s.sh_offset, s.sh_size};
        }
    }
    return elf;
}

void ignore_error(void*, const char*, int) {}

int take_place(void* data, std::uintptr_t, const char* file, int line, const char* function)
{
    CodePlace place;
    if (function != nullptr) place.routine = conrt::demangled(function);
    if (file != nullptr) place.file = file;
    place.line = line;
    static_cast<std::vector<CodePlace>*>(data)->push_back(place);
    return 0;
}

std::string shown(const std::vector<CodePlace>& places)
{
    std::string s;
    for (const CodePlace& p : places) s += " [" + p.routine + " " + p.file + ":" + std::to_string(p.line) + "]";
    return s;
}

struct ProgramCase {
    const char* name;
    const char* path;
    // Whether the inlined routines count, besides the lines: GCC 12's
    // library loses inner levels of the chain in about one address of a
    // hundred of the string code of the standard library, where binutils'
    // addr2line agrees with the decoder, so for those programs only the
    // lines are compared.
    bool chains;
};

void PrintTo(const ProgramCase& program, std::ostream* out)
{
    *out << program.name;
}

class DwarfPlacesOf : public ::testing::TestWithParam<ProgramCase> {};

// Every address of the program's code, with debug information or without.
TEST_P(DwarfPlacesOf, AgreeWithTheBackTraceLibrary)
{
    const ProgramCase& program = GetParam();
    const ElfFile elf = read_elf(program.path);
    ASSERT_NE(elf.debug.line.data, nullptr);
    ASSERT_NE(elf.debug.info.data, nullptr);
    // The programs are linked statically, at the addresses their file gives.
    const DwarfPlaces decoded(elf.debug, 0);
    backtrace_state* state = backtrace_create_state(program.path, 0, ignore_error, nullptr);
    ASSERT_NE(state, nullptr);
    std::size_t known = 0;
    std::size_t deepest = 0;
    int differ = 0;
    for (std::uintptr_t pc = elf.text_start; pc < elf.text_end; ++pc) {
        std::vector<CodePlace> expected;
        backtrace_pcinfo(state, pc, take_place, ignore_error, &expected);
        if (expected.empty()) expected.emplace_back();
        // The routine that holds the code is named by the symbol table.
        expected.back().routine.clear();
        std::vector<CodePlace> places = decoded.at(pc);
        if (!program.chains) {
            expected.resize(1);
            places.resize(1);
            expected[0].routine = places[0].routine = "";
        }
        if (expected[0].line != 0) ++known;
        deepest = std::max(deepest, expected.size());
        bool same = places.size() == expected.size();
        for (std::size_t i = 0; same && i < places.size(); ++i) {
            same = places[i].routine == expected[i].routine && places[i].file == expected[i].file &&
                   places[i].line == expected[i].line;
        }
        if (!same && ++differ <= 10) ADD_FAILURE() << std::hex << pc << ":" << shown(places) << " instead of" << shown(expected);
    }
    EXPECT_EQ(differ, 0);
    // Not only code that no table knows.
    EXPECT_GT(known, 100u);
    // LEAF in MIDDLE in OUTER in main.
    if (program.chains) {
        EXPECT_GE(deepest, 4u);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, DwarfPlacesOf,
                         ::testing::Values(ProgramCase{"inlined_calls", INLINED_CALLS_PATH, true},
                                           ProgramCase{"stops", STOPS_PATH, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
