#include "windows/code_places_windows.hpp"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "demangle.hpp"

namespace conrt::platform {

namespace {

std::vector<unsigned char> program_file()
{
    std::vector<unsigned char> bytes;
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH) return bytes;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    LARGE_INTEGER size{};
    DWORD got = 0;
    if (GetFileSizeEx(file, &size) && size.QuadPart < (std::int64_t{1} << 31)) {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
        if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) got = 0;
        bytes.resize(got);
    }
    CloseHandle(file);
    return bytes;
}

}  // namespace

CodePlaces::CodePlaces()
{
    std::vector<unsigned char> image = program_file();
    auto field = [&](std::size_t at, std::size_t n) {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n && at + i < image.size(); ++i) v |= std::uint64_t{image[at + i]} << (8 * i);
        return v;
    };
    if (image.size() < 0x40) return;
    std::size_t nt = field(0x3C, 4);
    if (nt + 24 + sizeof(IMAGE_OPTIONAL_HEADER64) > image.size() || field(nt, 4) != IMAGE_NT_SIGNATURE) return;
    IMAGE_FILE_HEADER header;
    std::memcpy(&header, image.data() + nt + 4, sizeof header);
    IMAGE_OPTIONAL_HEADER64 optional;
    std::memcpy(&optional, image.data() + nt + 24, sizeof optional);
    std::size_t sections = nt + 24 + header.SizeOfOptionalHeader;
    if (sections + std::size_t{header.NumberOfSections} * sizeof(IMAGE_SECTION_HEADER) > image.size()) return;

    std::size_t symbols = header.PointerToSymbolTable;
    std::size_t strings = symbols + std::size_t{header.NumberOfSymbols} * IMAGE_SIZEOF_SYMBOL;
    if (symbols == 0 || strings + 4 > image.size()) return;
    const Section string_table{image.data() + strings, image.size() - strings};
    read_symbols(image, symbols, header.NumberOfSymbols, image.data() + sections, header.NumberOfSections);

    // The debug information's addresses are those of the image at its
    // preferred base; the loader may have put it elsewhere.
    DebugSections debug;
    const std::pair<const char*, Section*> wanted[] = {
        {".debug_info", &debug.info},         {".debug_abbrev", &debug.abbrev},
        {".debug_line", &debug.line},         {".debug_str", &debug.str},
        {".debug_line_str", &debug.line_str}, {".debug_str_offsets", &debug.str_offsets},
        {".debug_addr", &debug.addr},         {".debug_rnglists", &debug.rnglists},
        {".debug_ranges", &debug.ranges},
    };
    for (unsigned i = 0; i < header.NumberOfSections; ++i) {
        IMAGE_SECTION_HEADER s;
        std::memcpy(&s, image.data() + sections + i * sizeof s, sizeof s);
        // Names longer than eight bytes stand in the string table, as "/" and their offset.
        std::string name(reinterpret_cast<const char*>(s.Name), strnlen(reinterpret_cast<const char*>(s.Name), 8));
        if (name.size() > 1 && name[0] == '/') name = text_at(string_table, std::strtoul(name.c_str() + 1, nullptr, 10));
        std::size_t size = std::min<std::size_t>(s.Misc.VirtualSize, s.SizeOfRawData);
        if (s.PointerToRawData + size > image.size()) continue;
        for (const auto& [section_name, section] : wanted) {
            if (name == section_name) *section = Section{image.data() + s.PointerToRawData, size};
        }
    }
    auto base = reinterpret_cast<std::intptr_t>(GetModuleHandleW(nullptr));
    image_start_ = static_cast<std::uintptr_t>(base);
    image_end_ = image_start_ + optional.SizeOfImage;
    std::intptr_t relocation = base - static_cast<std::intptr_t>(optional.ImageBase);
    dwarf_ = DwarfPlaces(debug, relocation);
}

void CodePlaces::read_symbols(const std::vector<unsigned char>& image, std::size_t symbols, std::size_t count,
                              const unsigned char* sections, unsigned section_count)
{
    auto base = reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr));
    const std::size_t strings = symbols + count * IMAGE_SIZEOF_SYMBOL;
    const Section string_table{image.data() + strings, image.size() - strings};
    for (std::size_t i = 0; i < count; ++i) {
        IMAGE_SYMBOL s;
        std::memcpy(&s, image.data() + symbols + i * IMAGE_SIZEOF_SYMBOL, IMAGE_SIZEOF_SYMBOL);
        i += s.NumberOfAuxSymbols;
        bool function = ISFCN(s.Type) && s.SectionNumber > 0 && s.SectionNumber <= static_cast<int>(section_count) &&
                        (s.StorageClass == IMAGE_SYM_CLASS_EXTERNAL || s.StorageClass == IMAGE_SYM_CLASS_STATIC);
        if (!function) continue;
        std::string name = s.N.Name.Short != 0
                               ? std::string(reinterpret_cast<const char*>(s.N.ShortName), strnlen(reinterpret_cast<const char*>(s.N.ShortName), 8))
                               : text_at(string_table, s.N.Name.Long);
        IMAGE_SECTION_HEADER section;
        std::memcpy(&section, sections + (s.SectionNumber - 1) * sizeof section, sizeof section);
        routines_.push_back(Routine{base + section.VirtualAddress + s.Value, name});
    }
    std::sort(routines_.begin(), routines_.end(), [](const Routine& a, const Routine& b) { return a.address < b.address; });
}

std::vector<CodePlace> CodePlaces::at(std::uintptr_t pc) const
{
    if (pc < image_start_ || pc >= image_end_) return {CodePlace{}};
    std::vector<CodePlace> places = dwarf_.at(pc);
    auto routine = std::upper_bound(routines_.begin(), routines_.end(), pc,
                                    [](std::uintptr_t a, const Routine& r) { return a < r.address; });
    if (routine != routines_.begin()) places.back().routine = demangled(std::prev(routine)->name);
    return places;
}

}  // namespace conrt::platform
