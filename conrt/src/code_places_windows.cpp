/*
 * Finds the routine, source file and line of an address in the running program by reading the
 * program's own executable file. Construction loads the whole file, takes the routines from its
 * COFF symbol table and runs the DWARF line number programs of versions 2 to 5. Both results are
 * moved to the addresses where the image is loaded now and sorted, because the lookup is a binary
 * search in each. What cannot be read is left out, so a place may come back with only some of its
 * fields filled.
 */
#include "code_places_windows.hpp"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "demangle.hpp"

namespace conrt::platform {

namespace {

// The bytes of the running executable, or an empty vector on failure, which the constructor's size
// test then turns away. A returned length of MAX_PATH means the path was cut short. Files of 2 GiB
// and more are not read, which keeps the size within ReadFile's DWORD count.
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

// Reads the fields of debug information, never past its end: a read beyond
// it yields zeros and marks the reader failed.
class Reader {
public:
    Reader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    bool failed() const { return failed_; }
    std::size_t position() const { return at_; }
    // Zero once the reader has failed, which is what ends the loops that run while bytes are left.
    std::size_t left() const { return failed_ ? 0 : size_ - at_; }

    // Moving too far puts the position at the end and sets the failure for good. Callers use this
    // on purpose, skipping left() + 1 bytes to give up on the data.
    void skip(std::size_t n)
    {
        if (n > left()) {
            failed_ = true;
            at_ = size_;
        } else {
            at_ += n;
        }
    }
    // Reads n bytes as a little-endian number: 0x34 0x12 gives 0x1234. A field that is only partly
    // there counts as missing and gives 0.
    std::uint64_t fixed(std::size_t n)
    {
        std::uint64_t v = 0;
        if (n > left()) {
            skip(n);
            return 0;
        }
        for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{data_[at_ + i]} << (8 * i);
        at_ += n;
        return v;
    }
    // Unsigned LEB128: seven bits per byte, lowest first, with the high bit set on all but the
    // last byte. 0xAC 0x02 gives 44 + (2 << 7) = 300. Bits beyond 64 are dropped, as a shift that
    // wide is undefined, but their bytes are still consumed so that the next field starts in the
    // right place.
    std::uint64_t uleb()
    {
        std::uint64_t v = 0;
        for (int shift = 0; left() > 0; shift += 7) {
            unsigned char b = data_[at_++];
            if (shift < 64) v |= std::uint64_t{b & 0x7Fu} << shift;
            if ((b & 0x80) == 0) return v;
        }
        failed_ = true;
        return v;
    }
    std::int64_t sleb()
    {
        std::uint64_t v = 0;
        int shift = 0;
        for (; left() > 0; shift += 7) {
            unsigned char b = data_[at_++];
            if (shift < 64) v |= std::uint64_t{b & 0x7Fu} << shift;
            if ((b & 0x80) == 0) {
                // Bit 6 of the last byte is the sign and is copied into all higher bits. The
                // single byte 0x7F gives 0x7F with ones from bit 7 upwards, which is -1.
                if (shift + 7 < 64 && (b & 0x40)) v |= ~std::uint64_t{0} << (shift + 7);
                return static_cast<std::int64_t>(v);
            }
        }
        failed_ = true;
        return static_cast<std::int64_t>(v);
    }
    std::string text()
    {
        // The terminating zero is searched for only within the bytes left; text without one fails
        // the reader rather than running past the end.
        const void* end = left() > 0 ? std::memchr(data_ + at_, 0, left()) : nullptr;
        if (end == nullptr) {
            skip(left() + 1);
            return {};
        }
        std::string t(reinterpret_cast<const char*>(data_ + at_), static_cast<const unsigned char*>(end) - (data_ + at_));
        at_ += t.size() + 1;
        return t;
    }

private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

// The zero-terminated text at an offset of a string table, cut off at the table's end. A missing
// table or an offset outside it gives an empty text.
std::string text_at(const unsigned char* strings, std::size_t size, std::uint64_t offset)
{
    if (strings == nullptr || offset >= size) return {};
    const char* t = reinterpret_cast<const char*>(strings + offset);
    return std::string(t, strnlen(t, size - offset));
}

// The debug information's codes used here.
enum : unsigned {
    form_block = 0x09, form_data1 = 0x0b, form_data2 = 0x05, form_data4 = 0x06, form_data8 = 0x07,
    form_data16 = 0x1e, form_string = 0x08, form_strp = 0x0e, form_udata = 0x0f, form_line_strp = 0x1f,
    content_path = 1, content_directory = 2,
};

// One entry of the directory or file table of a version 5 line table: the
// fields it has, in the order its format gives them.
struct EntryFormat {
    std::uint64_t content;
    std::uint64_t form;
};

struct Entry {
    std::string path;
    std::uint64_t directory = 0;
};

// Reads every field the format lists, including those of no interest here, since the next entry
// begins only after the last of them.
bool read_entry(Reader& r, const std::vector<EntryFormat>& format, std::size_t offset_size,
                const unsigned char* line_strings, std::size_t line_strings_size, Entry& entry)
{
    for (const EntryFormat& f : format) {
        std::string text;
        std::uint64_t number = 0;
        switch (f.form) {
        case form_string: text = r.text(); break;
        case form_line_strp: text = text_at(line_strings, line_strings_size, r.fixed(offset_size)); break;
        case form_strp: r.skip(offset_size); break;  // the names this build uses are never here
        case form_udata: number = r.uleb(); break;
        case form_data1: number = r.fixed(1); break;
        case form_data2: number = r.fixed(2); break;
        case form_data4: number = r.fixed(4); break;
        case form_data8: number = r.fixed(8); break;
        case form_data16: r.skip(16); break;
        case form_block: r.skip(r.uleb()); break;
        // The length of an unknown form is unknown too, so nothing after it could be located.
        default: return false;
        }
        if (f.content == content_path) entry.path = text;
        if (f.content == content_directory) entry.directory = number;
    }
    return !r.failed();
}

// The table describes itself: a count of fields, a content and form pair for each, the number of
// entries, then the entries. One unreadable entry discards the whole table.
std::vector<Entry> read_entries(Reader& r, std::size_t offset_size, const unsigned char* line_strings,
                                std::size_t line_strings_size)
{
    std::vector<EntryFormat> format(r.fixed(1));
    // Braced initialisation evaluates from left to right, so the content code is read before the
    // form, as they stand in the data.
    for (EntryFormat& f : format) f = EntryFormat{r.uleb(), r.uleb()};
    std::vector<Entry> entries(r.uleb());
    for (Entry& e : entries) {
        if (!read_entry(r, format, offset_size, line_strings, line_strings_size, e)) return {};
    }
    return entries;
}

}  // namespace

// Walks the PE headers of the file and checks each offset against the file's size before using it.
// An early return leaves the tables that come later unread.
CodePlaces::CodePlaces()
{
    std::vector<unsigned char> image = program_file();
    // Reads a little-endian number at an offset of the file; bytes beyond the end count as zero.
    auto field = [&](std::size_t at, std::size_t n) {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n && at + i < image.size(); ++i) v |= std::uint64_t{image[at + i]} << (8 * i);
        return v;
    };
    if (image.size() < 0x40) return;
    // Offset 0x3C of the DOS header holds the offset of the PE signature. The signature takes 4
    // bytes and the file header 20, hence the 24 before the optional header.
    std::size_t nt = field(0x3C, 4);
    if (nt + 24 + sizeof(IMAGE_OPTIONAL_HEADER64) > image.size() || field(nt, 4) != IMAGE_NT_SIGNATURE) return;
    IMAGE_FILE_HEADER header;
    std::memcpy(&header, image.data() + nt + 4, sizeof header);
    IMAGE_OPTIONAL_HEADER64 optional;
    std::memcpy(&optional, image.data() + nt + 24, sizeof optional);
    std::size_t sections = nt + 24 + header.SizeOfOptionalHeader;
    if (sections + std::size_t{header.NumberOfSections} * sizeof(IMAGE_SECTION_HEADER) > image.size()) return;

    std::size_t symbols = header.PointerToSymbolTable;
    // The string table follows directly after the symbol table and begins with its own 4-byte
    // size. A symbol offset of 0 means that the file has no symbol table.
    std::size_t strings = symbols + std::size_t{header.NumberOfSymbols} * IMAGE_SIZEOF_SYMBOL;
    if (symbols == 0 || strings + 4 > image.size()) return;
    read_symbols(image, symbols, header.NumberOfSymbols, image.data() + sections, header.NumberOfSections);

    // The line tables' addresses are those of the image at its preferred
    // base; the loader may have put it elsewhere.
    const unsigned char* lines = nullptr;
    std::size_t lines_size = 0;
    const unsigned char* line_strings = nullptr;
    std::size_t line_strings_size = 0;
    for (unsigned i = 0; i < header.NumberOfSections; ++i) {
        IMAGE_SECTION_HEADER s;
        std::memcpy(&s, image.data() + sections + i * sizeof s, sizeof s);
        // Names longer than eight bytes stand in the string table, as "/" and their offset.
        std::string name(reinterpret_cast<const char*>(s.Name), strnlen(reinterpret_cast<const char*>(s.Name), 8));
        if (name.size() > 1 && name[0] == '/') name = text_at(image.data() + strings, image.size() - strings, std::strtoul(name.c_str() + 1, nullptr, 10));
        // Raw data is padded to the file's alignment, and the virtual size leaves that padding
        // out. The smaller of the two is both present in the file and part of the contents.
        std::size_t size = std::min<std::size_t>(s.Misc.VirtualSize, s.SizeOfRawData);
        if (s.PointerToRawData + size > image.size()) continue;
        if (name == ".debug_line") {
            lines = image.data() + s.PointerToRawData;
            lines_size = size;
        } else if (name == ".debug_line_str") {
            line_strings = image.data() + s.PointerToRawData;
            line_strings_size = size;
        }
    }
    auto base = reinterpret_cast<std::intptr_t>(GetModuleHandleW(nullptr));
    image_start_ = static_cast<std::uintptr_t>(base);
    image_end_ = image_start_ + optional.SizeOfImage;
    if (lines != nullptr) {
        // The last argument is the distance the loader moved the image. With a preferred base of
        // 0x140000000 and a load address of 0x150000000 it is 0x10000000, so a row for 0x140001000
        // is kept as 0x150001000.
        read_lines(lines, lines_size, line_strings, line_strings_size, base - static_cast<std::intptr_t>(optional.ImageBase));
    }
}

// Keeps the symbols that are functions defined in a section of the image. Their addresses are
// built from the load address, so unlike the line rows they need no relocation.
void CodePlaces::read_symbols(const std::vector<unsigned char>& image, std::size_t symbols, std::size_t count,
                              const unsigned char* sections, unsigned section_count)
{
    auto base = reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr));
    const std::size_t strings = symbols + count * IMAGE_SIZEOF_SYMBOL;
    for (std::size_t i = 0; i < count; ++i) {
        IMAGE_SYMBOL s;
        std::memcpy(&s, image.data() + symbols + i * IMAGE_SIZEOF_SYMBOL, IMAGE_SIZEOF_SYMBOL);
        // Auxiliary records fill slots of the same size right after their symbol and must not be
        // taken for symbols. The count is added before the test below, so that rejected symbols
        // skip theirs as well.
        i += s.NumberOfAuxSymbols;
        bool function = ISFCN(s.Type) && s.SectionNumber > 0 && s.SectionNumber <= static_cast<int>(section_count) &&
                        (s.StorageClass == IMAGE_SYM_CLASS_EXTERNAL || s.StorageClass == IMAGE_SYM_CLASS_STATIC);
        if (!function) continue;
        // A name of up to eight bytes stands in the symbol itself, without a terminating zero when
        // it uses all eight. If the first four bytes are zero, the next four are an offset into
        // the string table.
        std::string name = s.N.Name.Short != 0
                               ? std::string(reinterpret_cast<const char*>(s.N.ShortName), strnlen(reinterpret_cast<const char*>(s.N.ShortName), 8))
                               : text_at(image.data() + strings, image.size() - strings, s.N.Name.Long);
        IMAGE_SECTION_HEADER section;
        std::memcpy(&section, sections + (s.SectionNumber - 1) * sizeof section, sizeof section);
        // The symbol's value is its offset within its section, so the address is load address +
        // section address + value.
        routines_.push_back(Routine{base + section.VirtualAddress + s.Value, name});
    }
    std::sort(routines_.begin(), routines_.end(), [](const Routine& a, const Routine& b) { return a.address < b.address; });
}

// Runs the line number programs of every unit and keeps their rows.
void CodePlaces::read_lines(const unsigned char* lines, std::size_t size, const unsigned char* line_strings,
                            std::size_t line_strings_size, std::intptr_t relocation)
{
    Reader all(lines, size);
    while (all.left() > 0) {
        std::size_t offset_size = 4;
        std::uint64_t length = all.fixed(4);
        // This value is no length but the mark of the 64-bit format: the real length follows in 8
        // bytes, and the offsets in the unit are 8 bytes wide as well.
        if (length == 0xFFFFFFFF) {
            offset_size = 8;
            length = all.fixed(8);
        }
        if (all.failed() || length > all.left()) return;
        Reader r(lines + all.position(), static_cast<std::size_t>(length));
        // The outer reader moves past the unit before it is decoded, so each "continue" below
        // drops just this unit and goes on with the next.
        all.skip(static_cast<std::size_t>(length));

        unsigned version = static_cast<unsigned>(r.fixed(2));
        if (version < 2 || version > 5) continue;
        if (version >= 5) r.skip(2);  // address size, segment selector size
        std::uint64_t header_length = r.fixed(offset_size);
        // The header length counts from the byte after its own field, which is where the reader
        // stands now. This gives the start of the program without depending on how the file tables
        // are parsed.
        std::size_t program = r.position() + static_cast<std::size_t>(header_length);
        unsigned min_length = static_cast<unsigned>(r.fixed(1));
        if (version >= 4) r.skip(1);  // operations per instruction: 1 on this processor
        r.skip(1);                    // default is_stmt
        int line_base = static_cast<signed char>(r.fixed(1));
        unsigned line_range = static_cast<unsigned>(r.fixed(1));
        unsigned opcode_base = static_cast<unsigned>(r.fixed(1));
        // The number of operands of each standard opcode, with opcode 1 at index 0. It lets the
        // program loop step over opcodes it does not act on.
        std::vector<unsigned> arguments(opcode_base > 0 ? opcode_base - 1 : 0);
        for (unsigned& a : arguments) a = static_cast<unsigned>(r.fixed(1));
        if (r.failed() || line_range == 0 || opcode_base == 0) continue;

        // The unit's files, as the indexes of its program name them.
        std::vector<std::uint32_t> unit_files;
        // Adds a file to the list shared by all units and notes its index there for this unit.
        // Directory "src" and name "a.cpp" give "src/a.cpp"; a name starting with "/" is kept as
        // it is.
        auto add_file = [&](const std::string& directory, const std::string& name) {
            std::string path = name.empty() || name[0] == '/' || directory.empty() ? name : directory + "/" + name;
            files_.push_back(path);
            unit_files.push_back(static_cast<std::uint32_t>(files_.size() - 1));
        };
        if (version >= 5) {
            std::vector<Entry> directories = read_entries(r, offset_size, line_strings, line_strings_size);
            std::vector<Entry> names = read_entries(r, offset_size, line_strings, line_strings_size);
            for (const Entry& e : names) {
                add_file(e.directory < directories.size() ? directories[e.directory].path : "", e.path);
            }
        } else {
            // Directory 0 and file 0 are the unit's own; the tables count from 1.
            std::vector<std::string> directories{""};
            for (std::string d = r.text(); !d.empty() && !r.failed(); d = r.text()) directories.push_back(d);
            add_file("", "");
            for (std::string name = r.text(); !name.empty() && !r.failed(); name = r.text()) {
                std::uint64_t d = r.uleb();
                r.uleb();  // time
                r.uleb();  // length
                add_file(d < directories.size() ? directories[d] : "", name);
            }
        }
        if (r.failed() || program > static_cast<std::size_t>(length)) continue;
        // If the tables were read beyond the program's start, the unsigned difference wraps to a
        // huge number, the skip fails the reader and the unit gives no rows.
        r.skip(program - r.position());

        // The registers of the line number program with the values the format starts them at; the
        // end of a run sets them back to these.
        std::uint64_t address = 0;
        std::uint64_t file = 1;
        std::int64_t line = 1;
        // Appends the current registers as a row, relocated to the loaded image. A file number
        // outside the unit's table is kept as no_file, and the lookup then gives no file or line.
        auto emit = [&](bool end) {
            std::uint32_t f = file < unit_files.size() ? unit_files[file] : no_file;
            rows_.push_back(Row{static_cast<std::uintptr_t>(address + relocation), f, static_cast<int>(line), end});
        };
        while (r.left() > 0) {
            unsigned op = static_cast<unsigned>(r.fixed(1));
            if (op >= opcode_base) {
                // One special opcode advances both address and line and emits a row. With
                // opcode_base 13, line_base -5 and line_range 14, opcode 75 gives adjusted 62: the
                // address grows by 62 / 14 = 4 instruction units and the line by -5 + 6 = 1.
                unsigned adjusted = op - opcode_base;
                address += (adjusted / line_range) * min_length;
                line += line_base + static_cast<int>(adjusted % line_range);
                emit(false);
                continue;
            }
            switch (op) {
            case 0: {  // extended
                std::uint64_t n = r.uleb();
                if (n == 0 || n > r.left()) {
                    r.skip(r.left() + 1);
                    break;
                }
                std::size_t after = r.position() + static_cast<std::size_t>(n);
                unsigned extended = static_cast<unsigned>(r.fixed(1));
                if (extended == 1) {  // end of a run
                    emit(true);
                    address = 0;
                    file = 1;
                    line = 1;
                } else if (extended == 2) {  // set address
                    address = r.fixed(static_cast<std::size_t>(n - 1));
                }
                // Goes to the end of the extended opcode by its stated length, which also steps
                // over the operands of those not handled here.
                r.skip(after - r.position());
                break;
            }
            case 1: emit(false); break;                               // copy
            case 2: address += r.uleb() * min_length; break;          // advance pc
            case 3: line += r.sleb(); break;                          // advance line
            case 4: file = r.uleb(); break;                           // set file
            // Advances the address as special opcode 255 would, but leaves the line alone and
            // emits no row. With opcode_base 13 and line_range 14 that is 242 / 14 = 17 units.
            case 8: address += ((255 - opcode_base) / line_range) * min_length; break;  // constant add pc
            // This operand is a plain 2-byte number and, unlike the other advances, is not
            // multiplied by min_length.
            case 9: address += r.fixed(2); break;                     // fixed advance pc
            default:
                for (unsigned i = 0; i < arguments[op - 1]; ++i) r.uleb();
                break;
            }
        }
    }
    // Where one run ends at the address another begins, the end comes first.
    std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) {
        // The lookup takes the last row at or below an address, so with the end first, the row
        // that begins the next run is the one found. The stable sort keeps other rows of equal
        // address in program order.
        return a.address != b.address ? a.address < b.address : a.end && !b.end;
    });
}

CodePlace CodePlaces::at(std::uintptr_t pc) const
{
    CodePlace place;
    // Without this test an address in a DLL loaded above the program would be given to the
    // program's last routine.
    if (pc < image_start_ || pc >= image_end_) return place;
    // upper_bound finds the first routine that starts after pc, so the one before it is the
    // nearest at or below. With routines at 0x1000 and 0x1040, pc 0x1044 gives the second.
    auto routine = std::upper_bound(routines_.begin(), routines_.end(), pc,
                                    [](std::uintptr_t a, const Routine& r) { return a < r.address; });
    if (routine != routines_.begin()) place.routine = demangled(std::prev(routine)->name);
    auto row = std::upper_bound(rows_.begin(), rows_.end(), pc, [](std::uintptr_t a, const Row& r) { return a < r.address; });
    // An end row marks the first address after a run, so a pc that falls on or behind it, before
    // the next run, has no known line. The routine found above is still returned.
    if (row != rows_.begin() && !std::prev(row)->end && std::prev(row)->file != no_file) {
        place.file = files_[std::prev(row)->file];
        place.line = std::prev(row)->line;
    }
    return place;
}

}  // namespace conrt::platform
