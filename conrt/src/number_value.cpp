// The value of a number's text, as read_int reads it (text_io.hpp).

#include <conrt/text_io.hpp>

#include <cstdint>

namespace conrt {

namespace {

// The value of a digit in any base up to 16; -1 for a character that is no
// digit.
int digit_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

bool number_value(std::string_view text, std::int64_t& value)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    unsigned base = 10;
    if (i < text.size()) {
        char c = text[i];
        if (c == '$' || c == 'x' || c == 'X') {
            base = 16;
            ++i;
        } else if (c == '%') {
            base = 2;
            ++i;
        } else if (c == '&') {
            base = 8;
            ++i;
        } else if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
            base = 16;
            i += 2;
        }
    }
    if (i == text.size()) return false;

    const std::uint64_t limit = base != 10 ? UINT64_MAX
                                : negative ? std::uint64_t{1} << 63
                                           : (std::uint64_t{1} << 63) - 1;
    // v * base + d stays within the limit while v is below limit / base, or
    // equal to it with d at most limit % base.
    const std::uint64_t most = limit / base;
    const std::uint64_t last = limit % base;
    std::uint64_t v = 0;
    for (; i < text.size(); ++i) {
        int d = digit_value(text[i]);
        if (d < 0 || static_cast<unsigned>(d) >= base) return false;
        if (v > most || (v == most && static_cast<unsigned>(d) > last)) return false;
        v = v * base + static_cast<unsigned>(d);
    }
    if (negative) v = 0 - v;
    value = static_cast<std::int64_t>(v);
    return true;
}

}  // namespace conrt
