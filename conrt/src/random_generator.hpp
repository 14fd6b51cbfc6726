// The generator behind random_below as a value of its own, so that a test
// can start a fresh one.
#pragma once

#include <cstdint>
#include <random>

#include <conrt/types.hpp>

namespace conrt {

// MT19937 with the 2002 seeding, seeded with 0 unless seeded anew.
class RandomGenerator {
public:
    // The state that seeding with `seed` gives, as at the start.
    void seed(std::uint32_t seed) { state_.seed(seed); }

    // The next raw 32-bit draw.
    std::uint32_t draw() { return static_cast<std::uint32_t>(state_()); }

    // random_below's mapping of one draw.
    LONGINT below(LONGINT n);

private:
    std::mt19937 state_{0u};
};

}  // namespace conrt
