#include <conrt/random.hpp>

#include <optional>
#include <random>

namespace conrt {

namespace {

// MT19937 with the 2002 seeding, seeded with 0 by the first draw.
std::optional<std::mt19937> generator;

}  // namespace

std::uint32_t random_draw()
{
    if (!generator) generator.emplace(0u);
    return static_cast<std::uint32_t>((*generator)());
}

LONGINT random_below(LONGINT n)
{
    if (n < 0) ++n;
    // Multiply and shift: the upper half of the 64-bit product.
    std::int64_t product = static_cast<std::int64_t>(random_draw()) * n;
    return static_cast<LONGINT>(product >> 32);
}

}  // namespace conrt
