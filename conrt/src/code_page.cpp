#include "code_page.hpp"

#include <conrt/cp852.hpp>

namespace conrt {

char32_t cp852_to_unicode(unsigned char b)
{
    return b < 128 ? char32_t{b} : char32_t{cp852_upper_half[b - 128]};
}

unsigned char unicode_to_cp852(char32_t c)
{
    int b = cp852_byte(c);
    return b < 0 ? '?' : static_cast<unsigned char>(b);
}

void append_utf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace conrt
