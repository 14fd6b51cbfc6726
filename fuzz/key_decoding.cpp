// Terminal key decoding: the bytes a terminal sends, handed over in pieces
// of any sizes, give the same keys as when they arrive all at once. The
// reader mirrors the terminal console's: it decodes what it holds, waits
// for the next piece while a sequence is unfinished, and takes an
// unfinished sequence as it is only when no more bytes come.
//
// The input: one byte of the piece sizes' seed, then the terminal's bytes.

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "posix/terminal_keys.hpp"

namespace {

std::string text_of(const conrt::DecodedKey& d)
{
    const conrt::KeyEvent& e = d.event;
    return std::to_string(d.length) + " " + std::to_string(d.is_key) + " " + std::to_string(e.key_down) + " " +
           std::to_string(e.character) + " " + std::to_string(e.scan_code) + " " + std::to_string(e.key_code) +
           " " + std::to_string(e.modifiers) + " " + std::to_string(e.enhanced);
}

// The keys of `bytes` delivered in pieces; a piece size of 0 means all.
std::vector<std::string> keys_of(const std::uint8_t* bytes, std::size_t n, std::uint32_t seed)
{
    std::vector<std::string> keys;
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
        keys.push_back(text_of(d));
        held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(d.length));
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    std::uint32_t seed = data[0] | 1u;
    if (keys_of(data + 1, size - 1, 0) != keys_of(data + 1, size - 1, seed)) std::abort();
    return 0;
}
