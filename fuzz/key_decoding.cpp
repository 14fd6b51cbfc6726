// Terminal key decoding: the bytes a terminal sends, handed over in pieces
// of any sizes, give the same keys as when they arrive all at once. The
// reader mirrors the terminal console's: it decodes what it holds, waits
// for the next piece while a sequence is unfinished, and takes an
// unfinished sequence as it is only when no more bytes come. Besides, the
// same bytes read as picks from the table of keys and their sequences
// give, one after the other, the keys of the table.
//
// The input: one byte of the piece sizes' seed, then the terminal's bytes.

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "key_sequences.hpp"
#include "terminal/terminal_keys.hpp"

namespace {

std::string text_of(const conrt::DecodedKey& d)
{
    const conrt::KeyEvent& e = d.event;
    return std::to_string(d.length) + " " + std::to_string(d.is_key) + " " + std::to_string(e.key_down) + " " +
           std::to_string(e.character) + " " + std::to_string(e.scan_code) + " " + std::to_string(e.key_code) + " " +
           std::to_string(e.modifiers) + " " + std::to_string(e.enhanced);
}

// The keys of `bytes` delivered in pieces; a seed of 0 means all at once.
std::vector<conrt::DecodedKey> decoded(const std::uint8_t* bytes, std::size_t n, std::uint32_t seed)
{
    std::vector<conrt::DecodedKey> keys;
    std::vector<unsigned char> held;
    std::size_t delivered = 0;
    auto next_piece = [&] {
        std::size_t size = n - delivered;
        if (seed != 0) {
            seed = seed * 1103515245u + 12345u;
            size = std::min<std::size_t>(size, 1 + (seed >> 16) % 8);
        }
        held.insert(held.end(), bytes + delivered, bytes + delivered + size);
        delivered += size;
    };
    while (!held.empty() || delivered < n) {
        if (held.empty()) next_piece();
        conrt::DecodedKey d = conrt::decode_key(held.data(), held.size(), true);
        if (d.length == 0) {
            if (delivered < n) {
                next_piece();
                continue;
            }
            d = conrt::decode_key(held.data(), held.size(), false);
        }
        if (d.length == 0 || d.length > held.size()) std::abort();  // no progress, or bytes it was not given
        keys.push_back(d);
        held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(d.length));
    }
    return keys;
}

std::vector<std::string> keys_of(const std::uint8_t* bytes, std::size_t n, std::uint32_t seed)
{
    std::vector<std::string> texts;
    for (const conrt::DecodedKey& d : decoded(bytes, n, seed)) texts.push_back(text_of(d));
    return texts;
}

// The fields the table gives of a key.
std::string table_text(std::size_t length, int character, int scan_code, unsigned modifiers, bool enhanced)
{
    return std::to_string(length) + " " + std::to_string(character) + " " + std::to_string(scan_code) + " " +
           std::to_string(modifiers) + " " + std::to_string(enhanced);
}

// Each byte picks a sequence of the table; the sequences, sent one after
// the other, are decoded as the table's keys.
void check_against_the_table(const std::uint8_t* picks, std::size_t n, std::uint32_t seed)
{
    constexpr std::size_t count = std::size(testing_support::key_sequences);
    std::string bytes;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < n; ++i) {
        const testing_support::KeySequence& k = testing_support::key_sequences[picks[i] % count];
        bytes += k.bytes;
        expected.push_back(table_text(k.length, k.character, k.scan_code, k.modifiers, k.enhanced));
    }
    std::vector<std::string> got;
    for (const conrt::DecodedKey& d :
         decoded(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), seed)) {
        if (!d.is_key || !d.event.key_down) std::abort();
        got.push_back(table_text(d.length, d.event.character, d.event.scan_code, d.event.modifiers, d.event.enhanced));
    }
    if (got != expected) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    std::uint32_t seed = data[0] | 1u;
    if (keys_of(data + 1, size - 1, 0) != keys_of(data + 1, size - 1, seed)) std::abort();
    check_against_the_table(data + 1, size - 1, seed);
    return 0;
}
