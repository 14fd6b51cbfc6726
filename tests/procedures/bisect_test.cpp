// bisect's array called directly: the binary search and the listing.

#include <string>

#include <gtest/gtest.h>

#include <conrt/program.hpp>

#include "bisect.hpp"
#include "standard_output.hpp"

namespace {

using conrt::LONGINT;
using testing_support::output_of;

using Programs = testing_support::PlainModeProcedures;

// An array of n elements whose element i is 5 * i + step(i).
template <class Step>
bisect::POLE array_of(int n, Step step)
{
    bisect::POLE a;
    a.UDELEJ(static_cast<bisect::INDEX>(n));
    for (int i = 1; i <= n; ++i) a.VLOZ(static_cast<bisect::INDEX>(i), step(i));
    return a;
}

// The binary search finds every element, and nothing else.
TEST_F(Programs, BisectFindsEachElementOnly)
{
    const LONGINT program[] = {7, 12, 18, 24, 28, 34, 37, 44, 47, 53, 58, 61, 67, 71, 79};
    for (int n = 1; n <= 15; ++n) {
        bisect::POLE a = array_of(n, [&](int i) { return program[i - 1]; });
        for (LONGINT x = -3; x <= 85; ++x) {
            LONGINT expected = 0;
            for (int i = 1; i <= n; ++i) {
                if (program[i - 1] == x) expected = i;
            }
            EXPECT_EQ(a.BINVYHL(x), expected) << "n=" << n << " x=" << x;
        }
        a.ZRUS();
    }
}

// The binary search gives the lowest of repeated values.
TEST_F(Programs, BisectGivesLowestRepeat)
{
    for (int n = 1; n <= 40; ++n) {
        bisect::POLE a = array_of(n, [](int i) { return i / 4; });  // each value four times
        for (LONGINT x = 0; x <= n / 4; ++x) {
            EXPECT_EQ(a.BINVYHL(x), x == 0 ? 1 : 4 * x) << "n=" << n << " x=" << x;
        }
        a.ZRUS();
    }
}

TEST_F(Programs, ArrayLineEndsWithABlank)
{
    bisect::POLE a = array_of(3, [](int i) { return i * 10 - 15; });
    EXPECT_EQ(output_of([&] { a.VYPIS(); }), "-5 5 15 \r\n");
    a.ZRUS();
}

}  // namespace
