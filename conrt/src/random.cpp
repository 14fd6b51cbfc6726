#include <conrt/random.hpp>

#include "platform.hpp"
#include "random_generator.hpp"

namespace conrt {

LONGINT RandomGenerator::below(LONGINT n)
{
    if (n < 0) ++n;
    // Multiply and shift: the upper half of the 64-bit product.
    std::int64_t product = static_cast<std::int64_t>(draw()) * n;
    return static_cast<LONGINT>(product >> 32);
}

namespace {

// Made by the first draw or seeding of the run, not when the program
// starts, so a program's own static objects may draw already.
RandomGenerator& generator()
{
    static RandomGenerator g;
    return g;
}

}  // namespace

LONGINT random_below(LONGINT n) { return generator().below(n); }

void seed_random(std::uint32_t seed) { generator().seed(seed); }

std::uint32_t seed_random_from_clock()
{
    const std::uint32_t seed = platform::clock_seed();
    seed_random(seed);
    return seed;
}

}  // namespace conrt
