// stackloop's procedures called directly: the factorial on the explicit
// stack, the stack's own errors, and ZAPIS.

#include <cstdlib>

#include <gtest/gtest.h>

#include <conrt/program.hpp>

#include "stackloop.hpp"
#include "standard_output.hpp"

namespace {

using conrt::LONGINT;

using Programs = testing_support::PlainModeProcedures;

// A stop's message, which the runtime writes to its output stream, read
// by the death test from standard error.
#define EXPECT_HALTS_WITH(statement, code, message) \
    EXPECT_EXIT( \
        { \
            testing_support::output_to_standard_error(); \
            statement; \
            std::exit(0); \
        }, \
        ::testing::ExitedWithCode(code), message)

// The factorial on the explicit stack.
TEST_F(Programs, FactorialOnExplicitStack)
{
    struct Case {
        LONGINT n;
        LONGINT factorial;
    };
    for (Case c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{5, 120}, Case{12, 479001600}, Case{13, 1932053504},
                   Case{33, -2147483648}}) {
        LONGINT result = 12345;  // never read: every saved I is overwritten before it is restored
        stackloop::FF(c.n, result);
        EXPECT_EQ(result, c.factorial) << c.n;
    }
}

// The stack's errors stop the program with their message.
TEST_F(Programs, StackErrorsStopWithText)
{
    LONGINT result;
    const char* const stack_full = "^Chyba: p\xFD" "epln\xD8n\xA1 z\xA0sobn\xA1ku" DEATH_TEST_LINE_END "$";
    EXPECT_HALTS_WITH(stackloop::FF(34, result), 1, stack_full);
    EXPECT_HALTS_WITH(stackloop::FF(-1, result), 1, stack_full);
    stackloop::ZAS z{};
    z.VYTVOR();
    EXPECT_HALTS_WITH(z.VYJMI(), 1, "^Chyba: pr\xA0zdn\xEC z\xA0sobn\xA1k" DEATH_TEST_LINE_END "$");
    // The stack holds 100: the 100th push is the last that fits. (A stop
    // would end the test's own process, so the pushes run in a child.)
    auto push = [&](LONGINT count) {
        for (LONGINT v = 1; v <= count; ++v) z.VLOZ(v);
        std::exit(z.VYJMI() == 100 ? 0 : 2);
    };
    EXPECT_EXIT(push(100), ::testing::ExitedWithCode(0), "");
    EXPECT_HALTS_WITH(push(101), 1, stack_full);
}

TEST_F(Programs, ZapisReplacesBelowTheTop)
{
    stackloop::ZAS z{};
    z.VYTVOR();
    for (LONGINT v : {1, 2, 3}) z.VLOZ(v);
    z.ZAPIS(0, 30);
    z.ZAPIS(1, 20);
    EXPECT_EQ(z.SP, 3);
    EXPECT_EQ(z.VYJMI(), 30);
    EXPECT_EQ(z.VYJMI(), 20);
    EXPECT_EQ(z.VYJMI(), 1);
    EXPECT_TRUE(z.PRAZDNY());
}

}  // namespace
