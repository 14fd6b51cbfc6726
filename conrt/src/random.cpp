#include <conrt/random.hpp>

#include "random_generator.hpp"

namespace conrt {

LONGINT RandomGenerator::below(LONGINT n)
{
    if (n < 0) ++n;
    // Multiply and shift: the upper half of the 64-bit product.
    std::int64_t product = static_cast<std::int64_t>(draw()) * n;
    return static_cast<LONGINT>(product >> 32);
}

LONGINT random_below(LONGINT n)
{
    // Seeded by the first draw of the run, not when the program starts.
    static RandomGenerator generator;
    return generator.below(n);
}

}  // namespace conrt
