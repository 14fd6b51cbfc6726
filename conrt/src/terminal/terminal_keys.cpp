// What terminals send for keys (xterm, tmux and screen, the Linux console):
//   printable characters          themselves, in UTF-8
//   Ctrl with a letter            bytes 1 ... 26; Backspace sends 127
//   Alt with a key                ESC, then what the key sends
//   cursor keys, Home, End        CSI A B C D H F, SS3 A B C D H F
//   keypad 5 (without Num Lock)   CSI E
//   Home Ins Del End PgUp PgDn    CSI 1~ 2~ 3~ 4~ 5~ 6~, and CSI 7~ 8~ for Home, End
//   F1 ... F4                     SS3 P Q R S, CSI 11~ ... 14~, CSI [A ... [D (Linux)
//   F5 ... F12                    CSI 15~ 17~ 18~ 19~ 20~ 21~ 23~ 24~, CSI [E for F5 (Linux)
//   Shift+Tab                     CSI Z
//   keypad in application mode    SS3 M (Enter), j k m o (* + - /), n (.), p ... y (0 ... 9)
//   modifiers                     CSI 1;m X and CSI n;m ~, where m - 1 holds
//                                 1 Shift, 2 Alt, 4 Ctrl, 8 Meta (taken as Alt)
//   other keys with modifiers     CSI c;m u and CSI 27;m;c ~, c the key's character
// CSI is ESC [ and SS3 is ESC O. Alt here is always the left Alt key; the
// right one (AltGr) only types characters.

#include "terminal/terminal_keys.hpp"

#include <conrt/keys.hpp>

#include "code_page.hpp"

namespace conrt {

namespace {

constexpr unsigned char esc = 27;

struct NamedKey {
    std::uint8_t scan_code;
    bool enhanced;
};

constexpr NamedKey up{scan_up, true};
constexpr NamedKey down{scan_down, true};
constexpr NamedKey right{scan_right, true};
constexpr NamedKey left{scan_left, true};
constexpr NamedKey home{scan_home, true};
constexpr NamedKey end{scan_end, true};
constexpr NamedKey insert{scan_insert, true};
constexpr NamedKey del{scan_delete, true};
constexpr NamedKey page_up{scan_page_up, true};
constexpr NamedKey page_down{scan_page_down, true};
constexpr NamedKey keypad_5{scan_keypad_5, false};

// F1 ... F12.
constexpr NamedKey function_key(int k)
{
    return {static_cast<std::uint8_t>(k <= 10 ? scan_f1 - 1 + k : scan_f11 - 11 + k), false};
}

// The keys of the final letters that CSI and SS3 sequences share.
struct FinalKey {
    unsigned char final_byte;
    NamedKey key;
};
constexpr FinalKey final_keys[] = {
    {'A', up},
    {'B', down},
    {'C', right},
    {'D', left},
    {'H', home},
    {'F', end},
    {'P', function_key(1)},
    {'Q', function_key(2)},
    {'R', function_key(3)},
    {'S', function_key(4)},
};

const NamedKey* final_key(unsigned char final_byte)
{
    for (const FinalKey& f : final_keys) {
        if (f.final_byte == final_byte) return &f.key;
    }
    return nullptr;
}

KeyEvent named(const NamedKey& k, unsigned modifiers)
{
    KeyEvent e;
    e.scan_code = k.scan_code;
    e.enhanced = k.enhanced;
    e.modifiers = modifiers;
    return e;
}

// The keys of the main block by their characters, as on a US keyboard:
// each row's first scan code, its characters, and the same with Shift.
struct KeyRow {
    std::uint8_t first_scan_code;
    const char* plain;
    const char* shifted;
};
constexpr KeyRow key_rows[] = {
    {scan_1, "1234567890-=", "!@#$%^&*()_+"},
    {scan_q, "qwertyuiop[]", "QWERTYUIOP{}"},
    {scan_a, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {scan_backslash, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

// The key event of a character byte below 128, as typed on its own. It
// carries no key code: screen mode reads that only of the modifier and
// lock keys, which a terminal never sends.
KeyEvent ascii_key(unsigned char c)
{
    KeyEvent e;
    e.character = c;
    switch (c) {
    case 9: e.scan_code = scan_tab; return e;
    case 13: e.scan_code = scan_enter; return e;
    case esc: e.scan_code = scan_esc; return e;
    case ' ': e.scan_code = scan_space; return e;
    case 127:  // Backspace
        e.character = 8;
        e.scan_code = scan_backspace;
        return e;
    default: break;
    }
    if (c < 32) {
        // Ctrl with the key of byte c + 64: a letter, or @, backslash, ], ^ or _
        // (so NUL is Ctrl+@, on the key of 2, which yields no character).
        unsigned char base = static_cast<unsigned char>(c + 64);
        if (base >= 'A' && base <= 'Z') base = static_cast<unsigned char>(base - 'A' + 'a');
        e = ascii_key(base);
        e.character = c;
        e.modifiers = ctrl;
        return e;
    }
    for (const KeyRow& row : key_rows) {
        for (int i = 0; row.plain[i] != 0; ++i) {
            char key = row.plain[i];
            if (key != c && row.shifted[i] != c) continue;
            e.scan_code = static_cast<std::uint8_t>(row.first_scan_code + i);
            if (key != c) e.modifiers = shift;
            return e;
        }
    }
    return e;
}

// The modifier bits of a parameter m of a CSI sequence.
unsigned modifiers_of(int m)
{
    if (m < 2) return 0;
    unsigned bits = static_cast<unsigned>(m - 1);
    unsigned result = 0;
    if (bits & 1) result |= shift;
    if (bits & (2 | 8)) result |= left_alt;
    if (bits & 4) result |= ctrl;
    return result;
}

// A character key reported with its modifiers (CSI c;m u, CSI 27;m;c ~):
// the character it gives as the console would give it.
KeyEvent character_key(int c, unsigned modifiers)
{
    if (c < 0) return KeyEvent{};
    if (c > 127) {
        KeyEvent e;
        e.character = unicode_to_cp852(static_cast<char32_t>(c));
        e.modifiers = modifiers;
        return e;
    }
    KeyEvent e = ascii_key(static_cast<unsigned char>(c));
    if ((modifiers & shift) != 0 && c >= 'a' && c <= 'z') e.character = static_cast<unsigned char>(c - 32);
    if ((modifiers & ctrl) != 0) {
        if (c == 13) e.character = 10;  // Ctrl+Enter gives a line feed
        if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') e.character = static_cast<unsigned char>(c & 0x1F);
    }
    e.modifiers = modifiers | (e.modifiers & shift);
    return e;
}

DecodedKey key(std::size_t length, const KeyEvent& e) { return {length, true, e}; }
DecodedKey no_key(std::size_t length) { return {length, false, KeyEvent{}}; }

// CSI n ~ with its first parameter n.
DecodedKey tilde_key(std::size_t length, const int* params, int count)
{
    unsigned mods = count >= 2 ? modifiers_of(params[1]) : 0;
    switch (params[0]) {
    // clang-format off
    case 1: case 7: return key(length, named(home, mods));
    case 2: return key(length, named(insert, mods));
    case 3: return key(length, named(del, mods));
    case 4: case 8: return key(length, named(end, mods));
    case 5: return key(length, named(page_up, mods));
    case 6: return key(length, named(page_down, mods));
    case 11: case 12: case 13: case 14: case 15:
        return key(length, named(function_key(params[0] - 10), mods));
    case 17: case 18: case 19: case 20: case 21:
        return key(length, named(function_key(params[0] - 11), mods));
    case 23: case 24: return key(length, named(function_key(params[0] - 12), mods));
    // clang-format on
    case 27:
        if (count >= 3) return key(length, character_key(params[2], mods));
        return no_key(length);
    default: return no_key(length);
    }
}

// ESC [ ... : bytes[0] is ESC, bytes[1] is "[".
DecodedKey decode_csi(const unsigned char* bytes, std::size_t n, bool more_may_follow)
{
    std::size_t i = 2;
    // The Linux console's F1 ... F5: ESC [ [ A ... E.
    if (i < n && bytes[i] == '[') {
        if (i + 1 >= n) return more_may_follow ? no_key(0) : key(1, ascii_key(esc));
        unsigned char f = bytes[i + 1];
        if (f >= 'A' && f <= 'E') return key(4, named(function_key(f - 'A' + 1), 0));
        return no_key(4);
    }
    // Up to four parameters; missing ones are 0.
    int params[4] = {0, 0, 0, 0};
    int last = 0;
    bool private_marker = false;  // "<", "=", ">", "?" or an intermediate byte: no key of ours
    for (; i < n; ++i) {
        unsigned char b = bytes[i];
        if (b >= '0' && b <= '9') {
            if (last < 4 && params[last] < 1000000) params[last] = params[last] * 10 + (b - '0');
        } else if (b == ';') {
            ++last;
        } else if ((b >= '<' && b <= '?') || (b >= 0x20 && b <= 0x2F)) {
            private_marker = true;
        } else {
            break;
        }
    }
    if (i == n) return more_may_follow ? no_key(0) : key(1, ascii_key(esc));
    unsigned char final_byte = bytes[i];
    if (final_byte < 0x40 || final_byte > 0x7E) return no_key(i);  // broken off by a control byte
    std::size_t length = i + 1;
    if (private_marker) return no_key(length);
    int count = last + 1;

    unsigned mods = count >= 2 ? modifiers_of(params[1]) : 0;
    if (const NamedKey* k = final_key(final_byte)) return key(length, named(*k, mods));
    switch (final_byte) {
    case 'E': return key(length, named(keypad_5, mods));
    case 'Z': {
        KeyEvent e = ascii_key(9);
        e.modifiers = shift | mods;
        return key(length, e);
    }
    case '~': return tilde_key(length, params, count);
    case 'u': return key(length, character_key(params[0], mods));
    default: return no_key(length);
    }
}

// The keypad in application mode: SS3 p ... y are the digits 0 ... 9.
constexpr std::uint8_t keypad_digit_scan_codes[10] = {scan_insert, scan_end,      scan_down,  scan_page_down,
                                                      scan_left,   scan_keypad_5, scan_right, scan_home,
                                                      scan_up,     scan_page_up};

KeyEvent keypad_key(std::uint8_t scan_code, unsigned char character, bool enhanced)
{
    KeyEvent e;
    e.character = character;
    e.scan_code = scan_code;
    e.enhanced = enhanced;
    return e;
}

// ESC O x.
DecodedKey decode_ss3(const unsigned char* bytes, std::size_t n, bool more_may_follow)
{
    if (n < 3) return more_may_follow ? no_key(0) : key(1, ascii_key(esc));
    unsigned char b = bytes[2];
    if (const NamedKey* k = final_key(b)) return key(3, named(*k, 0));
    switch (b) {
    case 'M': return key(3, keypad_key(scan_enter, 13, true));
    case 'j': return key(3, keypad_key(scan_keypad_star, '*', false));
    case 'k': return key(3, keypad_key(scan_keypad_plus, '+', false));
    case 'm': return key(3, keypad_key(scan_keypad_minus, '-', false));
    case 'n': return key(3, keypad_key(scan_delete, '.', false));
    case 'o': return key(3, keypad_key(scan_slash, '/', true));
    default:
        if (b >= 'p' && b <= 'y') {
            return key(3,
                       keypad_key(keypad_digit_scan_codes[b - 'p'], static_cast<unsigned char>('0' + b - 'p'), false));
        }
        return no_key(3);
    }
}

// A character of two or more bytes.
DecodedKey decode_utf8(const unsigned char* bytes, std::size_t n, bool more_may_follow)
{
    unsigned char lead = bytes[0];
    std::size_t length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
    KeyEvent e;
    e.character = '?';
    for (std::size_t i = 1; i < length; ++i) {
        if (i == n) return more_may_follow ? no_key(0) : key(i, e);
        if ((bytes[i] & 0xC0) != 0x80) return key(i, e);  // broken off: the rest is read again
    }
    if (length == 1) return key(1, e);
    Utf8Decoder decoder;
    for (std::size_t i = 0; i < length; ++i) {
        decoder.take(bytes[i], [&](char32_t c) { e.character = unicode_to_cp852(c); });
    }
    return key(length, e);
}

}  // namespace

DecodedKey decode_key(const unsigned char* bytes, std::size_t n, bool more_may_follow)
{
    if (n == 0) return no_key(0);
    unsigned char b = bytes[0];
    if (b >= 0x80) return decode_utf8(bytes, n, more_may_follow);
    if (b != esc) return key(1, ascii_key(b));
    if (n == 1) return more_may_follow ? no_key(0) : key(1, ascii_key(esc));
    if (bytes[1] == '[') return decode_csi(bytes, n, more_may_follow);
    if (bytes[1] == 'O') return decode_ss3(bytes, n, more_may_follow);
    // Alt with a key: ESC, then the key's own bytes. After a second ESC
    // only a sequence is taken with it; ESC ESC alone is Alt+Esc.
    DecodedKey inner;
    if (bytes[1] != esc) {
        inner = decode_key(bytes + 1, n - 1, more_may_follow);
    } else if (n == 2 && more_may_follow) {
        return no_key(0);
    } else if (n > 2 && (bytes[2] == '[' || bytes[2] == 'O')) {
        inner = decode_key(bytes + 1, n - 1, more_may_follow);
    } else {
        inner = key(1, ascii_key(esc));
    }
    if (inner.length == 0) return inner;
    inner.length += 1;
    inner.event.modifiers |= left_alt;
    return inner;
}

}  // namespace conrt
