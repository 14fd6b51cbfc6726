/*
 * Converts bytes of code page 852 to Unicode characters and back, and characters to UTF-8. The
 * stream lookup passes five acting control bytes through and leaves the rest to the cell lookup,
 * which gives the other control bytes their symbols and falls back to the plain code page table.
 */
#include "code_page.hpp"

#include <conrt/cp852.hpp>

namespace conrt {

namespace {

// The symbols of the control bytes 0 ... 31.
// clang-format off
constexpr char16_t control_symbols[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
// clang-format on

}  // namespace

char32_t cp852_to_unicode(unsigned char b) { return b < 128 ? char32_t{b} : char32_t{cp852_upper_half[b - 128]}; }

char32_t cell_character(unsigned char b)
{
    if (b < 32) return control_symbols[b];
    if (b == 127) return 0x2302;
    return cp852_to_unicode(b);
}

char32_t stream_character(unsigned char b)
{
    // Byte 27, for example, is not among the five and becomes U+2190 from the symbol table, while
    // byte 10 stays a line feed.
    switch (b) {
    // clang-format off
    case 7: case 8: case 9: case 10: case 13: return b;
    // clang-format on
    default: return cell_character(b);
    }
}

unsigned char unicode_to_cp852(char32_t c)
{
    int b = cp852_byte(c);
    return b < 0 ? '?' : static_cast<unsigned char>(b);
}

// The caller provides room for 4 bytes, and no terminating zero is written. U+0141 takes the
// two-byte branch: 0x141 >> 6 is 5 and the low six bits are 1, giving 0xC5 0x81.
std::size_t put_utf8(char* out, char32_t c)
{
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

void append_utf8(std::string& out, char32_t c)
{
    char bytes[4];
    out.append(bytes, put_utf8(bytes, c));
}

}  // namespace conrt
