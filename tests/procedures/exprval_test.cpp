// The calculator's parts one by one: the stack and the list, the tokens of
// a line, its postfix list, and the evaluation.
//
// Lists are shown as text, one word per token: an operand as its number,
// an operator as + - * /, a bracket as ( or ).

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <conrt/conrt.hpp>

#include "child_program.hpp"
#include "environment.hpp"
#include "exprval.hpp"

namespace {

using namespace exprval;

// The bytes the C library's heap holds handed out, which the runtime's heap
// takes its blocks from. The sanitizer build's blocks come from the
// sanitizer's own allocator instead, whose leak check at exit finds a block
// left behind; there, and outside glibc, nothing is measured.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define HEAP_MEASURED 1
std::size_t heap_in_use() { return mallinfo2().uordblks; }
#else
#define HEAP_MEASURED 0
std::size_t heap_in_use() { return 0; }
#endif

// `fill` makes a structure of 100 entries and `done` destroys it, 100
// times: the heap grows by less than a block a round. The C library keeps
// a few freed blocks of each size at hand and counts them as in use, so a
// single round tells nothing.
template <class Fill, class Done>
void expect_given_back(Fill fill, Done done)
{
    if (!HEAP_MEASURED) return;
    const std::size_t before = heap_in_use();
    for (int round = 0; round < 100; ++round) {
        auto structure = fill();
        if (round == 0) {
            EXPECT_GE(heap_in_use() - before, 100u * 16) << "the measure sees the entries";
        }
        done(structure);
    }
    EXPECT_LT(heap_in_use() - before, 100u * 16);
}

// Takes the list apart from its front and destroys it.
std::string words_of(PSEZNAM list)
{
    std::string words;
    BYTE P;
    LONGINT H;
    while (list->PRVEK != nullptr) {
        list->ODSTRAN(P, H);
        if (!words.empty()) words += ' ';
        switch (P) {
        case OPERAND: words += std::to_string(H); break;
        case OPERATOR_: words += H >= PLUS && H <= DELENO ? "?+-*/"[H] : '?'; break;
        case LEVAZAVORKA: words += H == 255 ? "(" : "(?"; break;
        case PRAVAZAVORKA: words += H == 255 ? ")" : ")?"; break;
        default: words += "?"; break;
        }
    }
    list->DONE();
    return words;
}

// Entries come back newest first, and the bottom reads zero.
TEST(ExprvalStack, NewestFirstBottomZero)
{
    PSTACK S = TSTACK::INIT();
    EXPECT_TRUE(S->EMPTY());
    EXPECT_EQ(S->VRCHOL->DATA, 0);
    for (BYTE D : {17, 32, 50}) S->PUSH(D);
    EXPECT_FALSE(S->EMPTY());
    EXPECT_EQ(S->VRCHOL->DATA, 50);
    EXPECT_EQ(S->POP(), 50);
    EXPECT_EQ(S->POP(), 32);
    EXPECT_EQ(S->POP(), 17);
    EXPECT_TRUE(S->EMPTY());
    EXPECT_EQ(S->VRCHOL->DATA, 0);

    // A pushed 0 is an entry like any other.
    S->PUSH(0);
    EXPECT_FALSE(S->EMPTY());
    EXPECT_EQ(S->POP(), 0);
    EXPECT_TRUE(S->EMPTY());
    S->DONE();
}

// A pop on an empty stack keeps the sentinel.
TEST(ExprvalStack, EmptyPopKeepsSentinel)
{
    PSTACK S = TSTACK::INIT();
    PPRVEK1 bottom = S->DNO;
    EXPECT_EQ(S->POP(), 0);
    EXPECT_EQ(S->DNO, bottom);
    EXPECT_EQ(S->VRCHOL, bottom);
    EXPECT_EQ(bottom->DALSI, nullptr);
    S->PUSH(66);
    EXPECT_EQ(S->POP(), 66);
    EXPECT_TRUE(S->EMPTY());
    S->DONE();
}

// Done frees what is still pushed.
TEST(ExprvalStack, DoneFreesThePushed)
{
    expect_given_back(
        [] {
            PSTACK S = TSTACK::INIT();
            for (BYTE D = 1; D <= 100; ++D) S->PUSH(D);
            return S;
        },
        [](PSTACK S) { S->DONE(); });
}

// Entries are taken from the front and from the back.
TEST(ExprvalList, TakenFromBothEnds)
{
    PSEZNAM L = TSEZNAM::INIT();
    EXPECT_EQ(L->PRVEK, nullptr);
    L->VLOZ(OPERAND, 5);
    L->VLOZ(OPERATOR_, PLUS);
    L->VLOZ(OPERAND, 7);
    BYTE P;
    LONGINT H;
    L->ODSTRAN(P, H);
    EXPECT_EQ(P, OPERAND);
    EXPECT_EQ(H, 5);
    L->RODSTRAN(P, H);
    EXPECT_EQ(P, OPERAND);
    EXPECT_EQ(H, 7);
    ASSERT_NE(L->PRVEK, nullptr);
    EXPECT_EQ(L->PRVEK->DALSI, nullptr);
    L->RODSTRAN(P, H);
    EXPECT_EQ(P, OPERATOR_);
    EXPECT_EQ(H, PLUS);
    EXPECT_EQ(L->PRVEK, nullptr);

    // An empty list delivers nothing and stays empty.
    P = 9;
    H = 99;
    L->ODSTRAN(P, H);
    L->RODSTRAN(P, H);
    EXPECT_EQ(P, 9);
    EXPECT_EQ(H, 99);
    EXPECT_EQ(L->PRVEK, nullptr);
    L->DONE();
}

// The list keeps the order of appending.
TEST(ExprvalList, KeepsAppendingOrder)
{
    PSEZNAM L = TSEZNAM::INIT();
    for (LONGINT i = 1; i <= 5; ++i) L->VLOZ(OPERAND, i);
    BYTE P;
    LONGINT H;
    L->RODSTRAN(P, H);
    EXPECT_EQ(H, 5);
    EXPECT_EQ(words_of(L), "1 2 3 4");
}

// Done frees what is still listed.
TEST(ExprvalList, DoneFreesTheListed)
{
    expect_given_back(
        [] {
            PSEZNAM L = TSEZNAM::INIT();
            for (LONGINT i = 0; i < 100; ++i) L->VLOZ(OPERAND, i);
            return L;
        },
        [](PSEZNAM L) { L->DONE(); });
}

struct Case {
    const char* line;
    const char* expected;
};

TEST(ExprvalPrevod, TokensOfALine)
{
    const Case cases[] = {
        {"1+2*3", "1 + 2 * 3"},
        {" 12 + 7 ", "12 + 7"},
        {"1 000 000", "1000000"},
        {"1,5", "15"},
        {"1.5", "15"},
        {"5 -3", "5 - 3"},
        {"[{(2+3)}]*4", "( ( ( 2 + 3 ) ) ) * 4"},
        {"(5]", "( 5 )"},
        {"8/4", "8 / 4"},
        {"-5", "-5"},
        {"+5", "5"},
        {"2*-3", "2 * -3"},
        {"2/-3", "2 / -3"},
        {"2--3", "2 - -3"},
        {"2+-3", "2 + -3"},
        {"2-(-3)", "2 - ( -3 )"},
        {"--5", "-5"},
        {"-+5", "5"},
        {"+-5", "-5"},
        {"-(2+3)", "( -2 + 3 )"},
        {"(1+2)-3", "( 1 + 2 ) -3"},
        {"5*-", "5 *"},
        {"007", "7"},
        {"x1y2z", "12"},
        {"\t1\xFF+\x80" "2", "1 + 2"},
        {"abc", ""},
        {"   ", ""},
        {"-", ""},
        {"+", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(words_of(PREVOD(c.line)), c.expected) << c.line;
}

// Literals keep their low 32 bits, within 64 bits.
TEST(ExprvalPrevod, LiteralsKeepLow32Bits)
{
    // clang-format off
    const Case cases[] = {
        {"2147483647", "2147483647"},
        {"2147483648", "-2147483648"},
        {"3000000000", "-1294967296"},
        {"4294967295", "-1"},
        {"4294967296", "0"},
        {"-2147483648", "-2147483648"},
        {"9223372036854775807", "-1"},
        {"9223372036854775808", "0"},
        {"99999999999999999999", "0"},
        {"-9223372036854775808", "0"},
        {"-9223372036854775809", "0"},
        {"00000000000000000000000000042", "42"},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(words_of(PREVOD(c.line)), c.expected) << c.line;
}

// A byte could count to 255 only; the position counter reaches any length.
TEST(ExprvalPrevod, LongLinesReadToEnd)
{
    std::string line;
    std::string expected;
    for (int i = 0; i < 300; ++i) {
        line += std::to_string(i) + " + ";
        expected += std::to_string(i) + " + ";
    }
    line += "9";
    expected += "9";
    EXPECT_EQ(words_of(PREVOD(line)), expected);

    EXPECT_EQ(words_of(PREVOD(std::string(1000, '7'))), "0");
    EXPECT_EQ(words_of(PREVOD(std::string(1000, '0') + "12")), "12");
    EXPECT_EQ(words_of(PREVOD(std::string(1000, '-') + "5")), "-5");
    EXPECT_EQ(words_of(PREVOD(std::string(1000, ' ') + "5" + std::string(1000, 'x'))), "5");
}

TEST(ExprvalRpz, WorkedConversion) { EXPECT_EQ(words_of(RPZ("10-(5-3)*2")), "10 5 3 - 2 * -"); }

TEST(ExprvalRpz, PostfixLists)
{
    const Case cases[] = {
        {"1+2*3", "1 2 3 * +"},
        {"2*3+4", "2 3 * 4 +"},
        {"8-3-2", "8 3 - 2 -"},
        {"8/4/2", "8 4 / 2 /"},
        {"8-4+2", "8 4 - 2 +"},
        {"8/4*2", "8 4 / 2 *"},
        {"1-2*3+4", "1 2 3 * - 4 +"},
        {"(5-3)*2", "5 3 - 2 *"},
        {"2*(5-3)", "2 5 3 - *"},
        {"(5-3)/(4-2)", "5 3 - 4 2 - /"},
        {"2*(3+4)*5", "2 3 4 + * 5 *"},
        {"[{(2+3)}]*4", "2 3 + 4 *"},
        {"1+[2*{3-4}]/(5)", "1 2 3 4 - * 5 / +"},
        {"((1))", "1"},
        {"(1)(2)", "1 2"},
        {"2--3", "2 -3 -"},
        {"(1+2)-3", "1 2 + -3"},
        {"-(2+3)", "-2 3 +"},
        {"7", "7"},
    };
    for (const Case& c : cases) {
        PSEZNAM postfix = RPZ(c.line);
        ASSERT_NE(postfix, nullptr) << c.line;
        EXPECT_EQ(words_of(postfix), c.expected) << c.line;
    }
}

// No list at all for a line that is no complete expression; everything
// made on the way is freed (the sanitizer build checks).
TEST(ExprvalRpz, IncompleteGiveNoList)
{
    // clang-format off
    const char* lines[] = {
        "", "abc", "   ", "-", "+", "()", "[]",               // no value
        "*1", "/2", "1*", "5*-", "1+", "1**2", "1+*2", "1*/2",  // an operator lacks an operand
        "(*1)", "(1+)", "(1+)(2*3)", "*1(2)", "1(2)*", "1+()",  // ... within brackets
        ")", "1)", "(1+2))", ")1(", "1)+(2",                    // a closing bracket unmatched
        "(", "(1", "1(2", "((1)", "(1+2", "2*(3",               // an opening bracket unclosed
    };
    // clang-format on
    for (const char* line : lines) EXPECT_EQ(RPZ(line), nullptr) << line;
}

// Every line of up to 6 characters drawn from 1 + - * ( ): whatever RPZ
// accepts, the postfix list gives every operator two operands, read from
// its front, and leaves at least one value, so VYCISLI never takes a token
// from an empty list.
TEST(ExprvalRpz, OperatorsGetOperands)
{
    const std::string alphabet = "1+-*()";
    int accepted = 0;
    for (std::size_t length = 1; length <= 6; ++length) {
        std::string line(length, alphabet[0]);
        std::vector<std::size_t> digit(length, 0);
        for (;;) {
            for (std::size_t i = 0; i < length; ++i) line[i] = alphabet[digit[i]];
            if (PSEZNAM postfix = RPZ(line)) {
                ++accepted;
                int values = 0;
                bool complete = true;
                BYTE P;
                LONGINT H;
                while (postfix->PRVEK != nullptr) {
                    postfix->ODSTRAN(P, H);
                    if (P == OPERAND) {
                        ++values;
                    } else if (values < 2) {
                        complete = false;
                    } else {
                        --values;
                    }
                }
                postfix->DONE();
                EXPECT_TRUE(complete && values >= 1) << line;
            }
            std::size_t i = 0;
            while (i < length && ++digit[i] == alphabet.size()) digit[i++] = 0;
            if (i == length) break;
        }
    }
    EXPECT_GT(accepted, 100);
}

TEST(ExprvalProved, WrapsAndTruncates)
{
    struct Op {
        LONGINT a, b;
        BYTE o;
        LONGINT result;
    };
    const Op cases[] = {
        {2147483647, 1, PLUS, -2147483647 - 1},
        {-2147483647 - 1, 1, MINUS, 2147483647},
        {0, -2147483647 - 1, MINUS, -2147483647 - 1},
        {65536, 65536, KRAT, 0},
        {65537, 65537, KRAT, 131073},
        {-3, 4, KRAT, -12},
        {7, 2, DELENO, 3},
        {-7, 2, DELENO, -3},
        {7, -2, DELENO, -3},
        {-7, -2, DELENO, 3},
        {1, 2, DELENO, 0},
        {-1, 2, DELENO, 0},
        {-2147483647 - 1, -1, DELENO, -2147483647 - 1},
        {-2147483647 - 1, 1, DELENO, -2147483647 - 1},
        {2147483647, -1, DELENO, -2147483647},
    };
    for (const Op& c : cases) EXPECT_EQ(PROVED(c.a, c.b, c.o), c.result) << c.a << " op" << int(c.o) << " " << c.b;
}

// PROVED's zero divisor stops the program with error 200.
TEST(ExprvalDeathTest, ZeroDivisorIs200)
{
    EXPECT_EXIT(
        {
            testing_support::start_as_program();
            conrt::start(conrt::Mode::plain);
            PROVED(7, 0, DELENO);
        },
        testing::ExitedWithCode(200), "");
}

LONGINT value_of(const char* line)
{
    PSEZNAM F = RPZ(line);
    LONGINT v = VYCISLI(F);
    F->DONE();
    return v;
}

TEST(ExprvalVycisli, ValuesOfLines)
{
    struct Value {
        const char* line;
        LONGINT value;
    };
    const Value cases[] = {
        {"1+2*3", 7},
        {"(5-3)*2", 4},
        {"-7/2", -3},
        {"8-3-2", 3},
        {"8/4/2", 1},
        {"10-(5-3)*2", 6},
        {"(5-3)/(4-2)", 1},
        {"[{(2+3)}]*4", 20},
        {"1+[2*{3-4}]/(5)", 1},
        {"100/7*7", 98},
        {"7/-2", -3},
        {"2--3", 5},
        {"2147483647+1", -2147483647 - 1},
        {"65536*65536", 0},
        {"-2147483648/-1", -2147483647 - 1},
        {"4294967296", 0},
        {"12 34", 1234},
        {"(1)(2)", 2},
        {"(1+2)-3", -3},
        {"-(2+3)", 1},
    };
    for (const Value& c : cases) EXPECT_EQ(value_of(c.line), c.value) << c.line;
}

// The tokens before the last expression stay in the list for DONE.
TEST(ExprvalVycisli, EarlierTokensStay)
{
    PSEZNAM F = RPZ("(1+2)(3)4*5");
    EXPECT_EQ(VYCISLI(F), 20);
    EXPECT_EQ(words_of(F), "1 2 + 3");
}

#ifndef _WIN32
[[noreturn]] void push_until_the_heap_runs_dry()
{
    testing_support::start_as_program();
    conrt::start(conrt::Mode::plain);
    // Room for the process as it is and for about a million nodes more.
    unsigned long pages = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    rlim_t limit = pages * sysconf(_SC_PAGESIZE) + (64u << 20);
    rlimit r{limit, limit};
    setrlimit(RLIMIT_AS, &r);
    PSTACK S = TSTACK::INIT();
    for (;;) S->PUSH(1);
}
#endif

// Nodes come from the runtime's heap: when it runs dry the program stops
// with run-time error 203 instead of failing some other way. In the
// sanitizer build new and delete are the sanitizer's own.
TEST(ExprvalDeathTest, HeapFullIs203)
{
    SKIP_WITHOUT_THE_RUNTIMES_HEAP();
    SKIP_WITHOUT_ADDRESS_SPACE_LIMITS();
#ifndef _WIN32
    EXPECT_EXIT(push_until_the_heap_runs_dry(), testing::ExitedWithCode(203), "");
#endif
}

}  // namespace
