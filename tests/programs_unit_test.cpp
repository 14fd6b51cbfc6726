// The procedures of bisect, stackloop and deeprec, called directly.

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "bisect.hpp"
#include "deeprec.hpp"
#include "stackloop.hpp"
#include "streams.hpp"
#include "test_files.hpp"

namespace {

using conrt::LONGINT;

// The runtime's output stream is bound to standard output when the program
// starts. On Linux that is descriptor 1, so moving the descriptor moves the
// stream; on Windows it is the system's handle behind descriptor 1, so the
// stream is bound anew to the one the descriptor now has.
void follow_descriptor_1()
{
#ifdef _WIN32
    conrt::output_stream.handle = _get_osfhandle(1);
#endif
}

class Programs : public ::testing::Test {
protected:
    void SetUp() override { conrt::start(conrt::Mode::plain); }

    // What `write` sends to standard output, through the runtime's stream.
    template <class Write>
    static std::string output_of(Write write)
    {
        testing_support::TempDir dir;
        std::string path = dir.path() + "/out";
        std::fflush(stdout);
        int saved = dup(1);
        FILE* f = std::fopen(path.c_str(), "w");
        dup2(fileno(f), 1);
        follow_descriptor_1();
        write();
        conrt::pass_on_rest(conrt::output_stream);
        dup2(saved, 1);
        follow_descriptor_1();
        close(saved);
        std::fclose(f);
        return testing_support::read_file(path);
    }
};

// In the child of a stop test, the runtime's output goes to standard error,
// where the death test reads it. GoogleTest reads it back in text mode on
// Windows, which makes each CR LF a LF.
#ifdef _WIN32
#define HALT_LINE_END "\n"
#else
#define HALT_LINE_END "\r\n"
#endif
#define EXPECT_HALTS_WITH(statement, code, message) \
    EXPECT_EXIT({ dup2(2, 1); follow_descriptor_1(); statement; std::exit(0); }, ::testing::ExitedWithCode(code), message)

TEST_F(Programs, FactorialOnTheExplicitStack)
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

TEST_F(Programs, StackErrorsStopWithTheirMessage)
{
    LONGINT result;
    EXPECT_HALTS_WITH(stackloop::FF(34, result), 1, "^Chyba: p\xFD" "epln\xD8n\xA1 z\xA0sobn\xA1ku" HALT_LINE_END "$");
    EXPECT_HALTS_WITH(stackloop::FF(-1, result), 1, "^Chyba: p\xFD" "epln\xD8n\xA1 z\xA0sobn\xA1ku" HALT_LINE_END "$");
    stackloop::ZAS z{};
    z.VYTVOR();
    EXPECT_HALTS_WITH(z.VYJMI(), 1, "^Chyba: pr\xA0zdn\xEC z\xA0sobn\xA1k" HALT_LINE_END "$");
    // The stack holds 100: the 100th push is the last that fits. (A stop
    // would end the test's own process, so the pushes run in a child.)
    auto push = [&](LONGINT count) {
        for (LONGINT v = 1; v <= count; ++v) z.VLOZ(v);
        std::exit(z.VYJMI() == 100 ? 0 : 2);
    };
    EXPECT_EXIT(push(100), ::testing::ExitedWithCode(0), "");
    EXPECT_HALTS_WITH(push(101), 1, "^Chyba: p\xFD" "epln\xD8n\xA1 z\xA0sobn\xA1ku" HALT_LINE_END "$");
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
TEST_F(Programs, IterativeAckermannStaysWithinItsSlots)
{
    EXPECT_EQ(deeprec::AT(3, 11), 16381);
    EXPECT_EXIT(std::exit(deeprec::AT(1, 31998) == 32000 ? 0 : 2), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT({ deeprec::AT(3, 12); std::exit(0); }, ::testing::ExitedWithCode(201), "");
    EXPECT_EXIT({ deeprec::AT(1, 31999); std::exit(0); }, ::testing::ExitedWithCode(201), "");
}

// An array of n elements whose element i is 5 * i + step(i).
template <class Step>
bisect::POLE array_of(int n, Step step)
{
    bisect::POLE a;
    a.UDELEJ(static_cast<bisect::INDEX>(n));
    for (int i = 1; i <= n; ++i) a.VLOZ(static_cast<bisect::INDEX>(i), step(i));
    return a;
}

TEST_F(Programs, BinarySearchFindsEveryElementAndNothingElse)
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

TEST_F(Programs, BinarySearchGivesTheLowestOfRepeatedValues)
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
