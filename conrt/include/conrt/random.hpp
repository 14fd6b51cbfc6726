// The pseudo-random generator shared by the programs. Unless a program
// seeds it, it is seeded with 0 at its first draw, so every run draws the
// same numbers.
#pragma once

#include <cstdint>

#include <conrt/types.hpp>

namespace conrt {

// For n > 0 a number in 0 ... n - 1; always one draw of the generator.
LONGINT random_below(LONGINT n);

// Starts the generator anew from `seed`: the draws that follow are those of
// a run whose generator was seeded with it (seed_random(0) gives again the
// draws of a run that seeds nothing).
void seed_random(std::uint32_t seed);

// Seeds the generator from the system's clock, so that each run draws
// differently, and returns the seed, with which seed_random draws the same
// numbers again.
std::uint32_t seed_random_from_clock();

}  // namespace conrt
