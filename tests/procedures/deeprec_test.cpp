// deeprec's two Ackermann functions called directly: the traced recursive
// one and the iterative one on its array of slots.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include <conrt/program.hpp>

#include "deeprec.hpp"
#include "standard_output.hpp"

namespace {

using conrt::LONGINT;
using testing_support::output_of;

using Programs = testing_support::PlainModeProcedures;

int lines_of(const std::string& text)
{
    int n = 0;
    for (std::size_t i = 0; (i = text.find("\r\n", i)) != std::string::npos; i += 2) ++n;
    return n;
}

// Each call of A writes one trace line; AT gives the same values silently.
TEST_F(Programs, AckermannBothWays)
{
    struct Case {
        LONGINT m, n, value;
        int calls;
    };
    for (Case c : {Case{0, 0, 1, 1}, Case{0, 7, 8, 1}, Case{1, 0, 2, 2}, Case{2, 2, 7, 27}, Case{3, 0, 5, 15},
                   Case{3, 1, 13, 106}, Case{3, 2, 29, 541}, Case{3, 3, 61, 2432}}) {
        LONGINT value = 0;
        std::string trace = output_of([&] { value = deeprec::A(c.m, c.n); });
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(lines_of(trace), c.calls) << c.m << "," << c.n;
        std::string first = "m=" + std::to_string(c.m) + " n=" + std::to_string(c.n) + "\r\n";
        EXPECT_EQ(trace.substr(0, first.size()), first);
        EXPECT_EQ(output_of([&] { value = deeprec::AT(c.m, c.n); }), "");
        EXPECT_EQ(value, c.value);
    }
    EXPECT_EQ(output_of([] { deeprec::A(1, 0); }), "m=1 n=0\r\nm=0 n=1\r\n");
}

// A(3, 11) needs 16381 slots of the 32000; A(3, 12) would need 32765 and
// stops instead of writing past the array. A(1, n) needs n + 2, so
// A(1, 31998) takes the last slot and A(1, 31999) one past it.
TEST_F(Programs, AckermannStaysInItsSlots)
{
    EXPECT_EQ(deeprec::AT(3, 11), 16381);
    EXPECT_EXIT(std::exit(deeprec::AT(1, 31998) == 32000 ? 0 : 2), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            deeprec::AT(3, 12);
            std::exit(0);
        },
        ::testing::ExitedWithCode(201), "");
    EXPECT_EXIT(
        {
            deeprec::AT(1, 31999);
            std::exit(0);
        },
        ::testing::ExitedWithCode(201), "");
}

}  // namespace
