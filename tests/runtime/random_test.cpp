// Each case draws from a fresh generator. That random_below itself starts a
// process with the same numbers, the programs' runs show: runmerge's keys
// and bisect's array.

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "random_generator.hpp"

namespace {

using conrt::LONGINT;
using conrt::RandomGenerator;

std::vector<LONGINT> draws_below(LONGINT n, int count)
{
    RandomGenerator generator;
    std::vector<LONGINT> v;
    for (int i = 0; i < count; ++i) v.push_back(generator.below(n));
    return v;
}

TEST(Random, FirstRawDrawsAreThoseOfTheReferenceGenerator)
{
    RandomGenerator generator;
    for (std::uint32_t d : {2357136044u, 2546248239u, 3071714933u, 3626093760u, 2588848963u}) {
        EXPECT_EQ(generator.draw(), d);
    }
    // The 625th draw is the first after the state is made anew.
    for (int i = 6; i < 625; ++i) generator.draw();
    EXPECT_EQ(generator.draw(), 341544762u);
}

TEST(Random, BelowHundred)
{
    EXPECT_EQ(draws_below(100, 21), (std::vector<LONGINT>{54, 59, 71, 84, 60, 85, 54, 84, 42, 62, 64,
                                                          38, 43, 29, 89, 5,  96, 27, 38, 47, 79}));
}

TEST(Random, BelowFive)
{
    EXPECT_EQ(draws_below(5, 15), (std::vector<LONGINT>{2, 2, 3, 4, 3, 4, 2, 4, 2, 3, 3, 1, 2, 1, 4}));
}

// Every call takes one draw, whatever its range: 1 and 0 give 0, and a
// negative range maps into n + 1 ... 0 (the first draw times -1, where -2
// itself would give -2).
TEST(Random, EveryCallTakesOneDraw)
{
    RandomGenerator generator;
    EXPECT_EQ(generator.below(-2), -1);
    EXPECT_EQ(generator.below(1), 0);
    EXPECT_EQ(generator.below(0), 0);
    EXPECT_EQ(generator.draw(), 3626093760u);
}

// A negative bound over many draws, against the mapping's arithmetic done
// in long double: each result is draw * (n + 1) / 2^32 rounded down, so the
// results fill n + 1 ... -1, with 0 only for a draw of 0.
TEST(Random, NegativeBoundsAcrossTheirRange)
{
    for (LONGINT n : {-1, -2, -5, -100, -65537, std::numeric_limits<LONGINT>::min()}) {
        RandomGenerator mapped, raw;
        LONGINT lowest = 0;
        for (int i = 0; i < 5000; ++i) {
            LONGINT got = mapped.below(n);
            long double exact = static_cast<long double>(raw.draw()) * (n + 1) / 4294967296.0L;
            ASSERT_EQ(got, static_cast<LONGINT>(std::floor(exact))) << "bound " << n << ", call " << i;
            lowest = std::min(lowest, got);
        }
        EXPECT_GE(lowest, n + 1) << n;
        if (n >= -100) {
            EXPECT_EQ(lowest, n + 1) << n;
        }
    }
}

}  // namespace
