// Key decoding for a terminal: the bytes a terminal sends for the keys
// become the key events of the console interface, with the scan codes and
// modifiers of the PC keyboard.
#pragma once

#include <cstddef>

#include "screen/console.hpp"

namespace conrt {

struct DecodedKey {
    // The bytes taken; 0 when they begin a sequence that may still be
    // completed, so the caller waits for more.
    std::size_t length = 0;
    // False for a sequence taken whole that stands for no key (a mouse
    // report, a key this keyboard does not have).
    bool is_key = false;
    KeyEvent event;
};

// Decodes the first key in bytes[0, n). With `more_may_follow` false an
// unfinished sequence is taken as far as it goes: a lone Esc is the Esc
// key, and what follows it is read again as keys of its own.
DecodedKey decode_key(const unsigned char* bytes, std::size_t n, bool more_may_follow);

}  // namespace conrt
