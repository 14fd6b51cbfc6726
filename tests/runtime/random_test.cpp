// Each case draws from a fresh generator, against the published values of
// MT19937 seeded with 0 and what random_below promises of every range. That
// random_below itself starts a process with the same numbers, the programs'
// runs show: runmerge's keys and bisect's array. The seeding cases draw from
// the process's own generator, which each of them seeds first.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <conrt/random.hpp>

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

// The first raw draws are those of the reference generator.
TEST(Random, FirstDrawsAsReference)
{
    RandomGenerator generator;
    for (std::uint32_t d : {2357136044u, 2546248239u, 3071714933u, 3626093760u, 2588848963u}) {
        EXPECT_EQ(generator.draw(), d);
    }
    // The 625th draw is the first after the state is made anew.
    for (int i = 6; i < 625; ++i) generator.draw();
    EXPECT_EQ(generator.draw(), 341544762u);
}

// The generator is the standard library's MT19937, on each toolchain the
// runtime is built with: the C++ standard gives the 10000th output of that
// engine with its default seed.
TEST(Random, EngineIsMersenneTwister)
{
    std::mt19937 engine;
    engine.discard(9999);
    EXPECT_EQ(engine(), 4123659995u);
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

TEST(Random, BelowMinusFive) { EXPECT_EQ(draws_below(-5, 1), std::vector<LONGINT>{-3}); }

// Many calls for each range, beside the raw draws of a second generator.
// Each call takes exactly one draw and its result lies in the range: 0 ...
// n - 1 for n > 0, n + 1 ... 0 otherwise. The draws are cut into slices in
// their order, one for each result, rather than taken modulo n, so a larger
// draw never gives a result further from 0; and a small range has both of
// its ends reached (of a negative range, its far end n + 1).
TEST(Random, ResultsFillTheRangeInOrder)
{
    constexpr LONGINT lowest = std::numeric_limits<LONGINT>::min();
    constexpr LONGINT highest = std::numeric_limits<LONGINT>::max();
    for (LONGINT n : {1, 2, 3, 5, 100, 65537, highest, 0, -1, -2, -5, -100, -65537, lowest}) {
        const LONGINT from = n > 0 ? 0 : n < 0 ? n + 1 : 0;
        const LONGINT to = n > 0 ? n - 1 : 0;
        RandomGenerator mapped, raw;
        std::vector<std::pair<std::uint32_t, LONGINT>> results;
        for (int i = 0; i < 5000; ++i) {
            const LONGINT got = mapped.below(n);
            results.emplace_back(raw.draw(), got);
            ASSERT_TRUE(got >= from && got <= to) << "range " << n << ", call " << i << ": " << got;
        }
        EXPECT_EQ(mapped.draw(), raw.draw()) << "range " << n;

        std::sort(results.begin(), results.end());
        for (std::size_t i = 1; i < results.size(); ++i) {
            ASSERT_LE(std::abs(static_cast<std::int64_t>(results[i - 1].second)),
                      std::abs(static_cast<std::int64_t>(results[i].second)))
                << "range " << n << ", draws " << results[i - 1].first << " and " << results[i].first;
        }
        if (n >= -100 && n <= 100) {
            auto [least, most] = std::minmax_element(results.begin(), results.end(),
                                                     [](const auto& a, const auto& b) { return a.second < b.second; });
            EXPECT_EQ(least->second, from) << "range " << n;
            if (n > 0) {
                EXPECT_EQ(most->second, to) << "range " << n;
            }
        }
    }
}

// Seeding starts the shared generator anew, whatever was drawn before: 0
// gives the draws of a run that seeds nothing, and each seed those of the
// standard's MT19937 seeded with it, past the first regeneration.
TEST(Random, SeedingStartsAnew)
{
    for (std::uint32_t seed : {1u, 5489u, 0x80000000u, 0xFFFFFFFFu, 0u}) {
        conrt::random_below(7);
        conrt::seed_random(seed);
        std::mt19937 reference(seed);
        for (int i = 0; i < 700; ++i) {
            const auto expected = static_cast<LONGINT>((static_cast<std::int64_t>(reference()) * 1000) >> 32);
            ASSERT_EQ(conrt::random_below(1000), expected) << "seed " << seed << ", draw " << i;
        }
    }
    conrt::seed_random(0);
    std::vector<LONGINT> v;
    for (int i = 0; i < 21; ++i) v.push_back(conrt::random_below(100));
    EXPECT_EQ(
        v, (std::vector<LONGINT>{54, 59, 71, 84, 60, 85, 54, 84, 42, 62, 64, 38, 43, 29, 89, 5, 96, 27, 38, 47, 79}));
}

std::vector<LONGINT> next_draws()
{
    std::vector<LONGINT> v;
    for (int i = 0; i < 8; ++i) v.push_back(conrt::random_below(1000000));
    return v;
}

// Each seeding from the clock takes a seed of its own, as two runs do, and
// tells it, so that its draws can be had again. The clock is waited for
// until it has moved on, within a deadline.
TEST(Random, ClockSeedsDrawDifferently)
{
    const std::uint32_t first = conrt::seed_random_from_clock();
    const std::vector<LONGINT> first_draws = next_draws();
    conrt::seed_random(first);
    EXPECT_EQ(next_draws(), first_draws);

    std::uint32_t second = first;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (second == first && std::chrono::steady_clock::now() < deadline) second = conrt::seed_random_from_clock();
    ASSERT_NE(second, first) << "the seed stays the same";
    EXPECT_NE(next_draws(), first_draws);
}

}  // namespace
