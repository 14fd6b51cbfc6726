// number_value against a model of the conversion written here on its own
// terms: the magnitude is gathered in 128 bits and only then held against
// the range, where number_value checks each step against a limit.
// Every decimal value also reads back from its own text.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <conrt/text_io.hpp>

namespace {

struct Model {
    bool accepted = false;
    std::int64_t value = 0;
};

Model model_of(std::string_view t)
{
    std::size_t i = 0;
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        i = 1;
    }
    unsigned base = 10;
    std::string_view rest = t.substr(i);
    if (rest.starts_with("0x") || rest.starts_with("0X")) {
        base = 16;
        i += 2;
    } else if (!rest.empty()) {
        switch (rest[0]) {
        // clang-format off
        case '$': case 'x': case 'X': base = 16; ++i; break;
        case '%': base = 2; ++i; break;
        case '&': base = 8; ++i; break;
        // clang-format on
        default: break;
        }
    }
    if (i == t.size()) return {};
    unsigned __int128 magnitude = 0;
    for (; i < t.size(); ++i) {
        char c = t[i];
        unsigned d = c >= '0' && c <= '9'   ? unsigned(c - '0')
                     : c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10)
                     : c >= 'A' && c <= 'F' ? unsigned(c - 'A' + 10)
                                            : 99;
        if (d >= base) return {};
        magnitude = magnitude * base + d;
        if (magnitude > UINT64_MAX) return {};  // beyond any range; stops growing past 128 bits
    }
    // Decimal texts are signed 64-bit values; the other bases give any
    // 64-bit pattern, negated as a pattern when a minus stands before it.
    if (base == 10) {
        const unsigned __int128 most = negative ? (unsigned __int128)1 << 63 : ((unsigned __int128)1 << 63) - 1;
        if (magnitude > most) return {};
    }
    std::uint64_t bits = static_cast<std::uint64_t>(magnitude);
    if (negative) bits = 0 - bits;
    return {true, static_cast<std::int64_t>(bits)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::int64_t value = 12345;
    bool accepted = conrt::number_value(text, value);
    Model m = model_of(text);
    if (accepted != m.accepted || (accepted && value != m.value)) std::abort();

    // The first eight bytes as a value: its decimal text converts back.
    if (size >= 8) {
        std::uint64_t bits = 0;
        for (int k = 0; k < 8; ++k) bits = bits << 8 | data[k];
        auto v = static_cast<std::int64_t>(bits);
        std::int64_t back = 0;
        if (!conrt::number_value(std::to_string(v), back) || back != v) std::abort();
    }
    return 0;
}
