// The generator is seeded at its first draw in a process, so each case runs
// in a process of its own, forked before any draw.

#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include <conrt/random.hpp>

namespace {

using conrt::LONGINT;

// Runs `check` in a fresh child process; the test fails when it returns false.
template <class Check>
void in_fresh_process(Check check)
{
    EXPECT_EXIT(std::exit(check() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

std::vector<LONGINT> draws_below(LONGINT n, int count)
{
    std::vector<LONGINT> v;
    for (int i = 0; i < count; ++i) v.push_back(conrt::random_below(n));
    return v;
}

TEST(Random, FirstRawDrawsAreThoseOfTheReferenceGenerator)
{
    in_fresh_process([] {
        const std::uint32_t first[] = {2357136044u, 2546248239u, 3071714933u, 3626093760u, 2588848963u};
        for (std::uint32_t d : first) {
            if (conrt::random_draw() != d) return false;
        }
        // The 625th draw is the first after the state is made anew.
        for (int i = 6; i < 625; ++i) conrt::random_draw();
        return conrt::random_draw() == 341544762u;
    });
}

TEST(Random, BelowHundred)
{
    in_fresh_process([] {
        return draws_below(100, 21) == std::vector<LONGINT>{54, 59, 71, 84, 60, 85, 54, 84, 42, 62, 64,
                                                             38, 43, 29, 89, 5, 96, 27, 38, 47, 79};
    });
}

TEST(Random, BelowFive)
{
    in_fresh_process([] {
        return draws_below(5, 15) == std::vector<LONGINT>{2, 2, 3, 4, 3, 4, 2, 4, 2, 3, 3, 1, 2, 1, 4};
    });
}

// Every call takes one draw, whatever its range: 1 and 0 give 0, and a
// negative range maps into n + 1 ... 0.
TEST(Random, EveryCallTakesOneDraw)
{
    in_fresh_process([] {
        return conrt::random_below(-5) == -3 && conrt::random_below(1) == 0 && conrt::random_below(0) == 0 &&
               conrt::random_draw() == 3626093760u;
    });
}

}  // namespace
