#include "windows/dwarf_places.hpp"

#include <algorithm>
#include <cstring>

#include "demangle.hpp"

namespace conrt::platform {

namespace {

// Reads the fields of debug information, never past its end: a read beyond
// it yields zeros and marks the reader failed.
class Reader {
public:
    Reader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    bool failed() const { return failed_; }
    std::size_t position() const { return at_; }
    std::size_t left() const { return failed_ ? 0 : size_ - at_; }

    void skip(std::size_t n)
    {
        if (n > left()) {
            failed_ = true;
            at_ = size_;
        } else {
            at_ += n;
        }
    }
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
                if (shift + 7 < 64 && (b & 0x40)) v |= ~std::uint64_t{0} << (shift + 7);
                return static_cast<std::int64_t>(v);
            }
        }
        failed_ = true;
        return static_cast<std::int64_t>(v);
    }
    std::string text()
    {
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


// The codes of the debug information used here, named as the standard
// names them, with the kind spelled out in place of its prefix: form_ for
// DW_FORM_, tag_ for DW_TAG_, attribute_ for DW_AT_, range_ for DW_RLE_,
// unit_ for DW_UT_, content_ for DW_LNCT_, standard_ for the line program's
// DW_LNS_ and extended_ for its DW_LNE_ (those after standard_extended).
enum : unsigned {
    form_addr = 0x01, form_block2 = 0x03, form_block4 = 0x04, form_data2 = 0x05, form_data4 = 0x06,
    form_data8 = 0x07, form_string = 0x08, form_block = 0x09, form_block1 = 0x0a, form_data1 = 0x0b,
    form_flag = 0x0c, form_sdata = 0x0d, form_strp = 0x0e, form_udata = 0x0f, form_ref_addr = 0x10,
    form_ref1 = 0x11, form_ref2 = 0x12, form_ref4 = 0x13, form_ref8 = 0x14, form_ref_udata = 0x15,
    form_indirect = 0x16, form_sec_offset = 0x17, form_exprloc = 0x18, form_flag_present = 0x19,
    form_strx = 0x1a, form_addrx = 0x1b, form_ref_sup4 = 0x1c, form_strp_sup = 0x1d, form_data16 = 0x1e,
    form_line_strp = 0x1f, form_ref_sig8 = 0x20, form_implicit_const = 0x21, form_loclistx = 0x22,
    form_rnglistx = 0x23, form_ref_sup8 = 0x24, form_strx1 = 0x25, form_strx2 = 0x26, form_strx3 = 0x27,
    form_strx4 = 0x28, form_addrx1 = 0x29, form_addrx2 = 0x2a, form_addrx3 = 0x2b, form_addrx4 = 0x2c,

    tag_compile_unit = 0x11, tag_inlined_subroutine = 0x1d, tag_subprogram = 0x2e,

    attribute_name = 0x03, attribute_stmt_list = 0x10, attribute_low_pc = 0x11, attribute_high_pc = 0x12,
    attribute_abstract_origin = 0x31, attribute_specification = 0x47, attribute_ranges = 0x55,
    attribute_call_file = 0x58, attribute_call_line = 0x59, attribute_linkage_name = 0x6e,
    attribute_str_offsets_base = 0x72, attribute_addr_base = 0x73, attribute_rnglists_base = 0x74,
    attribute_mips_linkage_name = 0x2007,

    range_end_of_list = 0, range_base_addressx = 1, range_startx_endx = 2, range_startx_length = 3,
    range_offset_pair = 4, range_base_address = 5, range_start_end = 6, range_start_length = 7,

    unit_compile = 1, unit_partial = 3,

    content_path = 1, content_directory = 2,

    standard_extended = 0, standard_copy = 1, standard_advance_pc = 2, standard_advance_line = 3,
    standard_set_file = 4, standard_const_add_pc = 8, standard_fixed_advance_pc = 9,

    extended_end_sequence = 1, extended_set_address = 2,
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

bool read_entry(Reader& r, const std::vector<EntryFormat>& format, std::size_t offset_size,
                const Section& line_strings, Entry& entry)
{
    for (const EntryFormat& f : format) {
        std::string text;
        std::uint64_t number = 0;
        switch (f.form) {
        case form_string: text = r.text(); break;
        case form_line_strp: text = text_at(line_strings, r.fixed(offset_size)); break;
        case form_strp: r.skip(offset_size); break;  // the names this build uses are never here
        case form_udata: number = r.uleb(); break;
        case form_data1: number = r.fixed(1); break;
        case form_data2: number = r.fixed(2); break;
        case form_data4: number = r.fixed(4); break;
        case form_data8: number = r.fixed(8); break;
        case form_data16: r.skip(16); break;
        case form_block: r.skip(r.uleb()); break;
        default: return false;
        }
        if (f.content == content_path) entry.path = text;
        if (f.content == content_directory) entry.directory = number;
    }
    return !r.failed();
}

std::vector<Entry> read_entries(Reader& r, std::size_t offset_size, const Section& line_strings)
{
    std::vector<EntryFormat> format(r.fixed(1));
    for (EntryFormat& f : format) f = EntryFormat{r.uleb(), r.uleb()};
    std::vector<Entry> entries(r.uleb());
    for (Entry& e : entries) {
        if (!read_entry(r, format, offset_size, line_strings, e)) return {};
    }
    return entries;
}

// One attribute of an abbreviation: its name and form, and the value itself
// for a constant that the abbreviation holds.
struct AttributeSpec {
    std::uint64_t name;
    std::uint64_t form;
    std::int64_t implicit_value;
};

// What the entries of one abbreviation code are: their tag, whether
// children follow them, and the attributes they hold, in order.
struct Abbreviation {
    std::uint64_t tag = 0;
    bool has_children = false;
    std::vector<AttributeSpec> attributes;
};

std::map<std::uint64_t, Abbreviation> read_abbreviations(const unsigned char* data, std::size_t size, std::uint64_t offset)
{
    std::map<std::uint64_t, Abbreviation> table;
    if (offset >= size) return table;
    Reader r(data + offset, size - offset);
    for (std::uint64_t code = r.uleb(); code != 0 && !r.failed(); code = r.uleb()) {
        Abbreviation& a = table[code];
        a.tag = r.uleb();
        a.has_children = r.fixed(1) != 0;
        for (;;) {
            AttributeSpec spec{r.uleb(), r.uleb(), 0};
            if (spec.form == form_implicit_const) spec.implicit_value = r.sleb();
            if ((spec.name == 0 && spec.form == 0) || r.failed()) break;
            a.attributes.push_back(spec);
        }
    }
    return table;
}

// An attribute's value as its form holds it: a number (a constant, an
// address, an offset, a reference or an index) or, for an inline string,
// the text. The form says how the number is to be taken.
struct Value {
    std::uint64_t form = 0;
    std::uint64_t number = 0;
    std::string text;
};

// The fields of a unit's header and the bases its entries' indexes need.
struct Unit {
    std::size_t start = 0;  // the header's offset in the section
    unsigned version = 0;
    std::size_t offset_size = 4;
    std::size_t address_size = 8;
    std::uint64_t str_offsets_base = 0;
    std::uint64_t addr_base = 0;
    std::uint64_t rnglists_base = 0;
    std::uint64_t base_address = 0;
};

bool read_value(Reader& r, const Unit& unit, std::uint64_t form, std::int64_t implicit_value, Value& v)
{
    v.form = form;
    switch (form) {
    case form_addr: v.number = r.fixed(unit.address_size); break;
    case form_data1: case form_ref1: case form_flag: case form_strx1: case form_addrx1: v.number = r.fixed(1); break;
    case form_data2: case form_ref2: case form_strx2: case form_addrx2: v.number = r.fixed(2); break;
    case form_strx3: case form_addrx3: v.number = r.fixed(3); break;
    case form_data4: case form_ref4: case form_ref_sup4: case form_strx4: case form_addrx4: v.number = r.fixed(4); break;
    case form_data8: case form_ref8: case form_ref_sig8: case form_ref_sup8: v.number = r.fixed(8); break;
    case form_data16: r.skip(16); break;
    case form_sdata: v.number = static_cast<std::uint64_t>(r.sleb()); break;
    case form_udata: case form_ref_udata: case form_strx: case form_addrx: case form_loclistx: case form_rnglistx:
        v.number = r.uleb();
        break;
    case form_strp: case form_line_strp: case form_sec_offset: case form_strp_sup: v.number = r.fixed(unit.offset_size); break;
    // Version 2 gives references into the whole section the size of an address.
    case form_ref_addr: v.number = r.fixed(unit.version <= 2 ? unit.address_size : unit.offset_size); break;
    case form_string: v.text = r.text(); break;
    case form_block1: r.skip(r.fixed(1)); break;
    case form_block2: r.skip(r.fixed(2)); break;
    case form_block4: r.skip(r.fixed(4)); break;
    case form_block: case form_exprloc: r.skip(r.uleb()); break;
    case form_flag_present: v.number = 1; break;
    case form_implicit_const: v.number = static_cast<std::uint64_t>(implicit_value); break;
    case form_indirect: return read_value(r, unit, r.uleb(), 0, v);
    default: return false;
    }
    return !r.failed();
}

bool is_reference_in_unit(std::uint64_t form)
{
    return form == form_ref1 || form == form_ref2 || form == form_ref4 || form == form_ref8 || form == form_ref_udata;
}

bool is_address_index(std::uint64_t form)
{
    return form == form_addrx || form == form_addrx1 || form == form_addrx2 || form == form_addrx3 || form == form_addrx4;
}

bool is_string_index(std::uint64_t form)
{
    return form == form_strx || form == form_strx1 || form == form_strx2 || form == form_strx3 || form == form_strx4;
}

// A field of `size` bytes at `offset` of a section, or 0 beyond its end.
std::uint64_t field_at(const unsigned char* data, std::size_t data_size, std::uint64_t offset, std::size_t size)
{
    if (data == nullptr || offset > data_size || size > data_size - offset) return 0;
    Reader r(data + offset, size);
    return r.fixed(size);
}

// Reads the length that starts a unit of a section, and the size of the
// offsets within the unit that the length's form gives. False when the
// unit does not fit in what is left of the section.
bool read_unit_length(Reader& all, std::uint64_t& length, std::size_t& offset_size)
{
    offset_size = 4;
    length = all.fixed(4);
    if (length == 0xFFFFFFFF) {  // the 64-bit form
        offset_size = 8;
        length = all.fixed(8);
    }
    return !all.failed() && length <= all.left();
}

// What a unit's line program needs of its header: how its special opcodes
// advance the address and the line, how many operands each standard opcode
// takes (so that those not known here can be skipped), and the paths of the
// files it names by index.
struct LineHeader {
    unsigned min_length = 1;  // of an instruction, the unit of address advances
    int line_base = 0;
    unsigned line_range = 0;
    unsigned opcode_base = 0;
    std::vector<unsigned> operands;  // of standard opcode i + 1
    std::vector<std::string> files;
};

std::string file_path(const std::string& directory, const std::string& name)
{
    return name.empty() || name[0] == '/' || directory.empty() ? name : directory + "/" + name;
}

// Reads the header of a unit's line table, after its length, and leaves r at
// the start of the unit's program, or failed when the program cannot be
// found. False when the header's own fields cannot be read; the files are
// those read before any failure.
bool read_line_header(Reader& r, std::size_t offset_size, const Section& line_strings, LineHeader& h)
{
    unsigned version = static_cast<unsigned>(r.fixed(2));
    if (version < 2 || version > 5) return false;
    if (version >= 5) r.skip(2);  // address size, segment selector size
    std::uint64_t header_length = r.fixed(offset_size);
    const std::size_t header_start = r.position();
    h.min_length = static_cast<unsigned>(r.fixed(1));
    if (version >= 4) r.skip(1);  // operations per instruction: 1 on this processor
    r.skip(1);                    // default is_stmt
    h.line_base = static_cast<signed char>(r.fixed(1));
    h.line_range = static_cast<unsigned>(r.fixed(1));
    h.opcode_base = static_cast<unsigned>(r.fixed(1));
    h.operands.resize(h.opcode_base > 0 ? h.opcode_base - 1 : 0);
    for (unsigned& n : h.operands) n = static_cast<unsigned>(r.fixed(1));
    if (r.failed() || h.line_range == 0 || h.opcode_base == 0) return false;

    if (version >= 5) {
        std::vector<Entry> directories = read_entries(r, offset_size, line_strings);
        std::vector<Entry> names = read_entries(r, offset_size, line_strings);
        for (const Entry& e : names) {
            h.files.push_back(file_path(e.directory < directories.size() ? directories[e.directory].path : "", e.path));
        }
    } else {
        // Directory 0 and file 0 are the unit's own; the tables count from 1.
        std::vector<std::string> directories{""};
        for (std::string d = r.text(); !d.empty() && !r.failed(); d = r.text()) directories.push_back(d);
        h.files.push_back("");
        for (std::string name = r.text(); !name.empty() && !r.failed(); name = r.text()) {
            std::uint64_t d = r.uleb();
            r.uleb();  // time
            r.uleb();  // length
            h.files.push_back(file_path(d < directories.size() ? directories[d] : "", name));
        }
    }
    // The program follows the header, after any of its fields not read here.
    const std::size_t header_read = r.position() - header_start;
    r.skip(!r.failed() && header_length >= header_read ? header_length - header_read : r.left() + 1);
    return true;
}

// Runs a unit's line program from r's position to its end, calling
// emit(address, file, line, end) for each row it makes, in order.
template <class Emit>
void run_line_program(Reader& r, const LineHeader& h, Emit emit)
{
    std::uint64_t address = 0;
    std::uint64_t file = 1;
    std::int64_t line = 1;
    while (r.left() > 0) {
        unsigned op = static_cast<unsigned>(r.fixed(1));
        if (op >= h.opcode_base) {
            // A special opcode: it advances both the address and the line
            // by the amounts its value codes, then makes a row.
            unsigned adjusted = op - h.opcode_base;
            address += (adjusted / h.line_range) * h.min_length;
            line += h.line_base + static_cast<int>(adjusted % h.line_range);
            emit(address, file, line, false);
            continue;
        }
        switch (op) {
        case standard_extended: {
            std::uint64_t n = r.uleb();
            if (n == 0 || n > r.left()) {
                r.skip(r.left() + 1);
                break;
            }
            std::size_t after = r.position() + static_cast<std::size_t>(n);
            unsigned extended = static_cast<unsigned>(r.fixed(1));
            if (extended == extended_end_sequence) {
                emit(address, file, line, true);
                address = 0;
                file = 1;
                line = 1;
            } else if (extended == extended_set_address) {
                address = r.fixed(static_cast<std::size_t>(n - 1));
            }
            r.skip(after - r.position());
            break;
        }
        case standard_copy: emit(address, file, line, false); break;
        case standard_advance_pc: address += r.uleb() * h.min_length; break;
        case standard_advance_line: line += r.sleb(); break;
        case standard_set_file: file = r.uleb(); break;
        // The address advance of special opcode 255.
        case standard_const_add_pc: address += ((255 - h.opcode_base) / h.line_range) * h.min_length; break;
        case standard_fixed_advance_pc: address += r.fixed(2); break;
        default:
            for (unsigned i = 0; i < h.operands[op - 1]; ++i) r.uleb();
            break;
        }
    }
}

}  // namespace

std::string text_at(const Section& texts, std::uint64_t offset)
{
    if (texts.data == nullptr || offset >= texts.size) return {};
    const char* t = reinterpret_cast<const char*>(texts.data + offset);
    return std::string(t, strnlen(t, texts.size - offset));
}

DwarfPlaces::DwarfPlaces(const DebugSections& debug, std::intptr_t relocation)
{
    if (debug.line.data == nullptr) return;
    UnitFiles unit_files = read_lines(debug, relocation);
    if (debug.info.data != nullptr && debug.abbrev.data != nullptr) read_inlined(debug, unit_files, relocation);
}

// Runs the line number programs of every unit and keeps their rows.
DwarfPlaces::UnitFiles DwarfPlaces::read_lines(const DebugSections& debug, std::intptr_t relocation)
{
    UnitFiles all_unit_files;
    Reader all(debug.line.data, debug.line.size);
    while (all.left() > 0) {
        const std::size_t unit_offset = all.position();
        std::uint64_t length = 0;
        std::size_t offset_size = 0;
        if (!read_unit_length(all, length, offset_size)) break;
        Reader r(debug.line.data + all.position(), static_cast<std::size_t>(length));
        all.skip(static_cast<std::size_t>(length));

        LineHeader header;
        if (!read_line_header(r, offset_size, debug.line_str, header)) continue;
        // The unit's files, as the indexes of its program name them.
        std::vector<std::uint32_t>& unit_files = all_unit_files[unit_offset];
        for (const std::string& path : header.files) {
            files_.push_back(path);
            unit_files.push_back(static_cast<std::uint32_t>(files_.size() - 1));
        }
        std::size_t run_start = rows_.size();
        run_line_program(r, header, [&](std::uint64_t address, std::uint64_t file, std::int64_t line, bool end) {
            const auto at = static_cast<std::uintptr_t>(address + relocation);
            if (end) {
                // Rows at the address where their run ends hold no code.
                while (rows_.size() > run_start && rows_.back().address == at) rows_.pop_back();
                run_start = rows_.size() + 1;
            }
            std::uint32_t f = file < unit_files.size() ? unit_files[file] : no_file;
            rows_.push_back(Row{at, f, static_cast<int>(line), end});
        });
    }
    // Where one run ends at the address another begins, the end comes first.
    std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) {
        return a.address != b.address ? a.address < b.address : a.end && !b.end;
    });
    return all_unit_files;
}

// Walks the entries of every unit and keeps the routines' names and the
// code of each inlined call with where it was called from.
void DwarfPlaces::read_inlined(const DebugSections& debug, const UnitFiles& unit_files, std::intptr_t relocation)
{
    Reader all(debug.info.data, debug.info.size);
    while (all.left() > 0) {
        Unit unit;
        unit.start = all.position();
        std::uint64_t length = 0;
        if (!read_unit_length(all, length, unit.offset_size)) return;
        const std::size_t unit_end = all.position() + static_cast<std::size_t>(length);
        Reader r(debug.info.data, unit_end);
        r.skip(all.position());
        all.skip(static_cast<std::size_t>(length));

        unit.version = static_cast<unsigned>(r.fixed(2));
        std::uint64_t abbreviations = 0;
        if (unit.version == 5) {
            unsigned type = static_cast<unsigned>(r.fixed(1));
            unit.address_size = static_cast<std::size_t>(r.fixed(1));
            abbreviations = r.fixed(unit.offset_size);
            if (type != unit_compile && type != unit_partial) continue;
        } else if (unit.version >= 2 && unit.version <= 4) {
            abbreviations = r.fixed(unit.offset_size);
            unit.address_size = static_cast<std::size_t>(r.fixed(1));
        } else {
            continue;
        }
        if (r.failed() || unit.address_size == 0 || unit.address_size > 8) continue;
        const std::map<std::uint64_t, Abbreviation> table = read_abbreviations(debug.abbrev.data, debug.abbrev.size, abbreviations);

        auto text = [&](const Value& v) -> std::string {
            if (v.form == form_string) return v.text;
            if (v.form == form_strp) return text_at(debug.str, v.number);
            if (v.form == form_line_strp) return text_at(debug.line_str, v.number);
            if (is_string_index(v.form)) {
                std::uint64_t offset = field_at(debug.str_offsets.data, debug.str_offsets.size,
                                                unit.str_offsets_base + v.number * unit.offset_size, unit.offset_size);
                return text_at(debug.str, offset);
            }
            return {};
        };
        auto address = [&](std::uint64_t form, std::uint64_t number) {
            if (!is_address_index(form)) return number;
            return field_at(debug.addr.data, debug.addr.size, unit.addr_base + number * unit.address_size, unit.address_size);
        };
        auto address_index = [&](std::uint64_t index) { return address(form_addrx, index); };

        // The code ranges of an entry whose DW_AT_ranges is `ranges`.
        auto read_ranges = [&](const Value& ranges, std::vector<std::pair<std::uint64_t, std::uint64_t>>& found) {
            std::uint64_t base = unit.base_address;
            if (unit.version < 5) {
                const std::uint64_t all_ones = unit.address_size == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * unit.address_size)) - 1;
                if (ranges.number >= debug.ranges.size) return;
                Reader list(debug.ranges.data + ranges.number, debug.ranges.size - ranges.number);
                for (;;) {
                    std::uint64_t start = list.fixed(unit.address_size);
                    std::uint64_t end = list.fixed(unit.address_size);
                    if (list.failed() || (start == 0 && end == 0)) return;
                    if (start == all_ones) {
                        base = end;
                    } else {
                        found.emplace_back(base + start, base + end);
                    }
                }
            }
            std::uint64_t offset = ranges.number;
            if (ranges.form == form_rnglistx) {
                offset = unit.rnglists_base + field_at(debug.rnglists.data, debug.rnglists.size,
                                                       unit.rnglists_base + ranges.number * unit.offset_size, unit.offset_size);
            }
            if (offset >= debug.rnglists.size) return;
            Reader list(debug.rnglists.data + offset, debug.rnglists.size - offset);
            for (;;) {
                unsigned kind = static_cast<unsigned>(list.fixed(1));
                if (list.failed()) return;
                switch (kind) {
                case range_end_of_list: return;
                case range_base_addressx: base = address_index(list.uleb()); break;
                case range_startx_endx: {
                    std::uint64_t start = address_index(list.uleb());
                    found.emplace_back(start, address_index(list.uleb()));
                    break;
                }
                case range_startx_length: {
                    std::uint64_t start = address_index(list.uleb());
                    found.emplace_back(start, start + list.uleb());
                    break;
                }
                case range_offset_pair: {
                    std::uint64_t start = list.uleb();
                    found.emplace_back(base + start, base + list.uleb());
                    break;
                }
                case range_base_address: base = list.fixed(unit.address_size); break;
                case range_start_end: {
                    std::uint64_t start = list.fixed(unit.address_size);
                    found.emplace_back(start, list.fixed(unit.address_size));
                    break;
                }
                case range_start_length: {
                    std::uint64_t start = list.fixed(unit.address_size);
                    found.emplace_back(start, start + list.uleb());
                    break;
                }
                default: return;
                }
            }
        };

        const std::vector<std::uint32_t>* files = nullptr;
        unsigned depth = 0;
        while (r.left() > 0) {
            const std::uint64_t offset = r.position();
            std::uint64_t code = r.uleb();
            if (code == 0) {  // the end of a parent's children
                if (depth > 0) --depth;
                continue;
            }
            auto found = table.find(code);
            if (found == table.end()) break;
            const Abbreviation& abbreviation = found->second;

            Value name, linkage_name, low_pc, high_pc, ranges;
            std::uint64_t origin = 0;
            std::uint64_t call_file = 0;
            std::uint64_t call_line = 0;
            std::uint64_t stmt_list = 0;
            bool has_low_pc = false, has_high_pc = false, has_ranges = false, has_stmt_list = false;
            bool readable = true;
            for (const AttributeSpec& spec : abbreviation.attributes) {
                Value v;
                readable = read_value(r, unit, spec.form, spec.implicit_value, v);
                if (!readable) break;
                switch (spec.name) {
                case attribute_name: name = v; break;
                case attribute_linkage_name: case attribute_mips_linkage_name: linkage_name = v; break;
                case attribute_abstract_origin: case attribute_specification:
                    origin = is_reference_in_unit(v.form) ? unit.start + v.number : v.number;
                    break;
                case attribute_low_pc: low_pc = v; has_low_pc = true; break;
                case attribute_high_pc: high_pc = v; has_high_pc = true; break;
                case attribute_ranges: ranges = v; has_ranges = true; break;
                case attribute_call_file: call_file = v.number; break;
                case attribute_call_line: call_line = v.number; break;
                case attribute_stmt_list: stmt_list = v.number; has_stmt_list = true; break;
                case attribute_str_offsets_base: unit.str_offsets_base = v.number; break;
                case attribute_addr_base: unit.addr_base = v.number; break;
                case attribute_rnglists_base: unit.rnglists_base = v.number; break;
                default: break;
                }
            }
            // A form this reader does not know leaves the rest of the unit unreadable.
            if (!readable) break;

            if (abbreviation.tag == tag_compile_unit) {
                if (has_low_pc) unit.base_address = address(low_pc.form, low_pc.number);
                if (has_stmt_list) {
                    auto unit_lines = unit_files.find(stmt_list);
                    if (unit_lines != unit_files.end()) files = &unit_lines->second;
                }
            } else if (abbreviation.tag == tag_subprogram) {
                origins_[offset] = Origin{text(name), text(linkage_name), origin};
            } else if (abbreviation.tag == tag_inlined_subroutine && origin != 0) {
                std::vector<std::pair<std::uint64_t, std::uint64_t>> code_ranges;
                if (has_ranges) {
                    read_ranges(ranges, code_ranges);
                } else if (has_low_pc && has_high_pc) {
                    // A constant high_pc is the length of the code, an address its end.
                    std::uint64_t low = address(low_pc.form, low_pc.number);
                    bool is_end = high_pc.form == form_addr || is_address_index(high_pc.form);
                    code_ranges.emplace_back(low, is_end ? address(high_pc.form, high_pc.number) : low + high_pc.number);
                }
                std::uint32_t file = files != nullptr && call_file < files->size() ? (*files)[call_file] : no_file;
                for (const auto& [low, high] : code_ranges) {
                    if (low >= high) continue;
                    inlined_.push_back(Inlined{static_cast<std::uintptr_t>(low + relocation), static_cast<std::uintptr_t>(high + relocation),
                                               depth, origin, file, static_cast<int>(call_line)});
                }
            }
            if (abbreviation.has_children) ++depth;
        }
    }
}

// A routine's name for the linker when it has one, else that of the entry
// it completes, else its own name.
std::string DwarfPlaces::routine_name(std::uint64_t origin) const
{
    std::string name;
    // A broken chain of entries could lead round in circles; the bound ends it.
    for (int step = 0; step < 8; ++step) {
        auto o = origins_.find(origin);
        if (o == origins_.end()) break;
        if (!o->second.linkage_name.empty()) return demangled(o->second.linkage_name);
        if (name.empty()) name = o->second.name;
        if (o->second.refers_to == 0) break;
        origin = o->second.refers_to;
    }
    return name;
}

std::vector<CodePlace> DwarfPlaces::at(std::uintptr_t pc) const
{
    CodePlace place;
    auto row = std::upper_bound(rows_.begin(), rows_.end(), pc, [](std::uintptr_t a, const Row& r) { return a < r.address; });
    if (row != rows_.begin() && !std::prev(row)->end && std::prev(row)->file != no_file) {
        place.file = files_[std::prev(row)->file];
        place.line = std::prev(row)->line;
    }

    // The inlined calls whose code holds pc nest in each other, the
    // innermost deepest. Each names its routine on the line of the place
    // within it, and its call is the place within the routine outside it.
    std::vector<const Inlined*> calls;
    for (const Inlined& i : inlined_) {
        if (i.low <= pc && pc < i.high) calls.push_back(&i);
    }
    std::sort(calls.begin(), calls.end(), [](const Inlined* a, const Inlined* b) { return a->depth > b->depth; });
    std::vector<CodePlace> places;
    for (const Inlined* call : calls) {
        place.routine = routine_name(call->origin);
        places.push_back(place);
        place = CodePlace{};
        if (call->call_file != no_file) {
            place.file = files_[call->call_file];
            place.line = call->call_line;
        }
    }
    places.push_back(place);
    return places;
}

}  // namespace conrt::platform
