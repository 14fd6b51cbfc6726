// Code page 852, the code page of the programs' texts: the characters of its
// bytes, and "..."_cp852, which turns a UTF-8 literal into its code page 852
// bytes while compiling, so a program's source shows its texts as they read:
//
//     write_text("počet dam (číslo <=0 znamená konec): "_cp852);
//
// A literal with a character the code page lacks, or one that is not UTF-8
// (an old escape like "\x9F" amid the text), does not compile, and the
// compiler's message says which character, or which byte, it is (see
// character_in_code_page_852 below).
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <string_view>
#include <utility>

namespace conrt {

// The characters of bytes 128 ... 255; bytes below 128 are ASCII.
// clang-format off
inline constexpr char16_t cp852_upper_half[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7,
    0x0142, 0x00EB, 0x0150, 0x0151, 0x00EE, 0x0179, 0x00C4, 0x0106,
    0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A,
    0x015B, 0x00D6, 0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0104, 0x0105, 0x017D, 0x017E,
    0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x011A,
    0x015E, 0x2563, 0x2551, 0x2557, 0x255D, 0x017B, 0x017C, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x0102, 0x0103,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x0111, 0x0110, 0x010E, 0x00CB, 0x010F, 0x0147, 0x00CD, 0x00CE,
    0x011B, 0x2518, 0x250C, 0x2588, 0x2584, 0x0162, 0x016E, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161,
    0x0154, 0x00DA, 0x0155, 0x0170, 0x00FD, 0x00DD, 0x0163, 0x00B4,
    0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159, 0x25A0, 0x00A0,
};
// clang-format on

// The code page 852 byte of a character, or -1 when the code page lacks it.
constexpr int cp852_byte(char32_t c)
{
    if (c < 128) return static_cast<int>(c);
    for (int i = 0; i < 128; ++i) {
        if (cp852_upper_half[i] == c) return 128 + i;
    }
    return -1;
}

// Where a text stops converting, each place counted from 1: its first
// character that the code page lacks, with that character's code point,
// or its first byte that starts no well-formed UTF-8 character; both 0
// when it converts.
struct Cp852Refusal {
    std::size_t at_character = 0;
    char32_t character = 0;
    std::size_t at_byte = 0;
};

// Converts a UTF-8 text to code page 852 and returns the count of bytes,
// which go to out unless it is null; -1 when the text is not well-formed
// UTF-8 (an overlong form is not) or has a character the code page lacks,
// which `refusal`, unless it is null, then says.
constexpr std::ptrdiff_t utf8_to_cp852(std::string_view utf8, char* out, Cp852Refusal* refusal = nullptr)
{
    // By the count of bytes that follow the first: the bits of the first
    // byte that belong to the character, and the least character that
    // needs that many.
    constexpr unsigned char lead_bits[4] = {0x7F, 0x1F, 0x0F, 0x07};
    constexpr char32_t least[4] = {0, 0x80, 0x800, 0x10000};
    std::ptrdiff_t count = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t start = i;
        auto lead = static_cast<unsigned char>(utf8[i++]);
        std::size_t following = lead < 0x80             ? 0
                                : (lead & 0xE0) == 0xC0 ? 1
                                : (lead & 0xF0) == 0xE0 ? 2
                                : (lead & 0xF8) == 0xF0 ? 3
                                                        : 4;
        bool well_formed = following < 4 && utf8.size() - i >= following;
        char32_t c = well_formed ? lead & lead_bits[following] : 0;
        for (std::size_t k = 0; well_formed && k < following; ++k) {
            auto b = static_cast<unsigned char>(utf8[i++]);
            well_formed = (b & 0xC0) == 0x80;
            c = (c << 6) | (b & 0x3F);
        }
        if (!well_formed || c < least[following]) {
            if (refusal) *refusal = {.at_byte = start + 1};
            return -1;
        }
        int byte = cp852_byte(c);
        if (byte < 0) {
            if (refusal) *refusal = {.at_character = static_cast<std::size_t>(count) + 1, .character = c};
            return -1;
        }
        if (out) out[count] = static_cast<char>(byte);
        ++count;
    }
    return count;
}

// A string literal as a template argument, so that its conversion can be
// a constant of its own.
template <std::size_t N>
struct Utf8Literal {
    consteval Utf8Literal(const char (&s)[N])
    {
        for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
    }
    constexpr std::string_view view() const { return {text, N - 1}; }
    char text[N];
};

// What a literal that does not convert instantiates, so that the
// compiler's message names what is wrong: the character outside the code
// page by its code point and its place in the literal, counted in
// characters from 1, or the place of the byte that breaks the UTF-8,
// counted in bytes from 1. For "jídlo ♦" GCC says
//     character_outside_code_page_852() [with char32_t code_point = 9830;
//     long unsigned int at_character = 7]
// giving the code point of the diamond (U+2666) in decimal, and clang
//     static_assert failed due to requirement
//     'in_code_page_852<U'\u2666', 7UL>'
// Neither can show the character itself, only its code point.
template <char32_t code_point, std::size_t at_character>
inline constexpr bool in_code_page_852 = false;
template <char32_t code_point, std::size_t at_character>
consteval void character_outside_code_page_852()
{
    static_assert(in_code_page_852<code_point, at_character>,
                  "a character of the literal is outside code page 852: the arguments say which");
}
template <std::size_t at_byte>
inline constexpr bool well_formed = false;
template <std::size_t at_byte>
consteval void literal_not_utf8()
{
    static_assert(well_formed<at_byte>,
                  "the literal is not well-formed UTF-8 (an escape such as \\x9F?): the argument says where");
}

template <Utf8Literal S>
inline constexpr Cp852Refusal cp852_refusal = [] {
    Cp852Refusal refusal;
    utf8_to_cp852(S.view(), nullptr, &refusal);
    return refusal;
}();

// The converted bytes of each literal, made once while compiling.
template <Utf8Literal S>
inline constexpr auto cp852_bytes = [] {
    std::array<char, utf8_to_cp852(S.view(), nullptr)> bytes{};
    utf8_to_cp852(S.view(), bytes.data());
    return bytes;
}();

// The bytes of a converted literal and a closing NUL, as a string literal
// holds them.
template <char... bytes>
inline constexpr char cp852_text[] = {bytes..., '\0'};

template <Utf8Literal S, std::size_t... i>
consteval const auto& cp852_literal(std::index_sequence<i...>)
{
    return cp852_text<cp852_bytes<S>[i]...>;
}

// The literal's chars as a text to convert.
template <char... utf8>
inline constexpr Utf8Literal<sizeof...(utf8) + 1> utf8_literal{{utf8..., '\0'}};

inline namespace literals {

// "..."_cp852 is the literal's code page 852 bytes as a constant array of
// char with a closing NUL, the type a string literal has, so it goes
// wherever a string literal goes (a std::string, a std::string_view, a
// const char*, string concatenation) and a program pays nothing at run
// time. Like a string literal, it converts to a view or a string up to its
// first NUL; sizeof counts every byte and the closing NUL.
//
// The operator takes the literal's chars one by one, a GNU form that GCC
// and clang both accept. The standard form, the literal as one argument of
// a class type, is one that clang 14 crashes on when it describes an
// expression such as std::string("x"_cp852) + y to itself.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wgnu-string-literal-operator-template"
#endif
template <typename Char, Char... utf8>
    requires std::same_as<Char, char>
consteval const auto& operator""_cp852()
{
    constexpr Cp852Refusal refusal = cp852_refusal<utf8_literal<utf8...>>;
    if constexpr (refusal.at_character != 0) {
        character_outside_code_page_852<refusal.character, refusal.at_character>();
        return cp852_text<>;
    } else if constexpr (refusal.at_byte != 0) {
        literal_not_utf8<refusal.at_byte>();
        return cp852_text<>;
    } else {
        return cp852_literal<utf8_literal<utf8...>>(
            std::make_index_sequence<cp852_bytes<utf8_literal<utf8...>>.size()>{});
    }
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

}  // namespace literals

}  // namespace conrt
