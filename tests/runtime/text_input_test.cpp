// The reading rules of read_int, skip_line and read_text_line, on a stream
// whose device hands out the input in given pieces, as a terminal hands out
// one typed line at a time.

#include <cstring>
#include <deque>
#include <string>

#include <gtest/gtest.h>

#include <conrt/text_io.hpp>

#include "streams.hpp"

namespace {

using conrt::LONGINT;

std::deque<std::string> pieces;
int refills = 0;

void refill_piece(conrt::TextStream& s)
{
    ++refills;
    s.pos = 0;
    s.end = 0;
    if (pieces.empty()) return;
    std::string p = pieces.front();
    pieces.pop_front();
    std::memcpy(s.buffer, p.data(), p.size());
    s.end = p.size();
}

class Input : public ::testing::Test {
protected:
    // Each piece is what one refill delivers (at most 256 bytes).
    void give(std::deque<std::string> p)
    {
        pieces = std::move(p);
        refills = 0;
        s.state = conrt::FileState::input;
        s.pos = s.end = 0;
        s.input_ended = false;
        s.refill = refill_piece;
        conrt::failure_code = 0;
    }

    // read_int, with the failure code it left behind taken and cleared.
    LONGINT read_int(std::uint16_t& failure)
    {
        LONGINT v = conrt::read_int_from(s);
        failure = conrt::failure_code;
        conrt::failure_code = 0;
        return v;
    }

    conrt::TextStream s;
};

struct NumberCase {
    const char* text;
    LONGINT value;
    std::uint16_t failure;
};

const NumberCase number_cases[] = {
    {"+5", 5, 0},
    {"$ff", 255, 0},
    {"0x1F", 31, 0},
    {"%1010", 10, 0},
    {"&777", 511, 0},
    {"x5", 5, 0},
    {"X5", 5, 0},
    {"0X1f", 31, 0},
    {"007", 7, 0},
    {"0", 0, 0},
    {"-0x10", -16, 0},
    {"4294967301", 5, 0},
    {"$FFFFFFFF", -1, 0},
    {"2147483648", -2147483648, 0},
    {"-2147483648", -2147483648, 0},
    {"-9223372036854775808", 0, 0},
    {"9223372036854775807", -1, 0},
    {"$FFFFFFFFFFFFFFFF", -1, 0},
    {"-$FFFFFFFFFFFFFFFF", 1, 0},
    {"%1111111111111111111111111111111111111111111111111111111111111111", -1, 0},
    {"-", 0, 106},
    {"+", 0, 106},
    {"$", 0, 106},
    {"0x", 0, 106},
    {"12a", 0, 106},
    {"1,5", 0, 106},
    {"+-5", 0, 106},
    {"9223372036854775808", 0, 106},
    {"-9223372036854775809", 0, 106},
    {"$10000000000000000", 0, 106},
    {"%2", 0, 106},
    {"&8", 0, 106},
    {"$g", 0, 106},
    {"1.0", 0, 106},
};

TEST_F(Input, NumberTexts)
{
    for (const NumberCase& c : number_cases) {
        give({std::string(c.text) + "\r\n"});
        std::uint16_t failure;
        EXPECT_EQ(read_int(failure), c.value) << c.text;
        EXPECT_EQ(failure, c.failure) << c.text;
        if (c.failure == 0) {
            EXPECT_EQ(s.buffer[s.pos], '\r') << c.text << ": the line end stays unread";
        }
    }
}

// Every byte up to 32, 0 too, separates numbers; every byte above it
// belongs to one.
TEST_F(Input, EachByteBlankOrOfNumber)
{
    for (int b = 0; b < 256; ++b) {
        if (b == 26) continue;
        give({std::string("  7") + static_cast<char>(b) + "8\r\n"});
        std::uint16_t failure;
        LONGINT v = read_int(failure);
        if (b <= 32) {
            EXPECT_EQ(v, 7) << b;
            EXPECT_EQ(read_int(failure), 8) << b;
        } else {
            EXPECT_EQ(failure, (b >= '0' && b <= '9') ? 0 : 106) << b;
        }
    }
}

TEST_F(Input, BlankLinesArePassedOver)
{
    give({"\r\n", "   \t\r\n", "  42\r\n"});
    std::uint16_t failure;
    EXPECT_EQ(read_int(failure), 42);
    EXPECT_EQ(refills, 3);
    conrt::skip_line_from(s);
    EXPECT_EQ(s.pos, s.end);
}

// SkipLine discards the rest of the line.
TEST_F(Input, SkipLineDiscardsTheRest)
{
    give({"12 34\r\n56\r\n"});
    std::uint16_t failure;
    EXPECT_EQ(read_int(failure), 12);
    conrt::skip_line_from(s);
    EXPECT_EQ(read_int(failure), 56);

    // A line may end in LF alone or CR alone.
    give({"1 x\n2 y\r3\r\n"});
    EXPECT_EQ(read_int(failure), 1);
    conrt::skip_line_from(s);
    EXPECT_EQ(read_int(failure), 2);
    conrt::skip_line_from(s);
    EXPECT_EQ(read_int(failure), 3);
}

TEST_F(Input, NumberSpreadOverRefills)
{
    give({"  12", "34", "5 6\r\n"});
    std::uint16_t failure;
    EXPECT_EQ(read_int(failure), 12345);
    EXPECT_EQ(read_int(failure), 6);
}

// A number text is at most 255 bytes; the rest is the next number.
TEST_F(Input, NumberTextsEndAfter255Bytes)
{
    give({std::string(200, '0'), std::string(55, '0') + "17\r\n"});
    std::uint16_t failure;
    EXPECT_EQ(read_int(failure), 0);
    EXPECT_EQ(failure, 0);
    EXPECT_EQ(read_int(failure), 17);
}

TEST_F(Input, EndOfInputIsZeroEveryTime)
{
    give({"5"});
    std::uint16_t failure;
    EXPECT_EQ(read_int(failure), 5);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read_int(failure), 0);
        EXPECT_EQ(failure, 0);
        conrt::skip_line_from(s);
        EXPECT_EQ(conrt::read_text_line_from(s), "");
    }
    // An ended input is not asked again: a terminal would wait for more.
    EXPECT_EQ(refills, 2);
}

// Byte 26 ends the input and stays unread.
TEST_F(Input, Byte26EndsAndStaysUnread)
{
    give({"1 2\x1a" "3 4\r\n"});
    std::uint16_t failure;
    EXPECT_EQ(read_int(failure), 1);
    EXPECT_EQ(read_int(failure), 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read_int(failure), 0);
        conrt::skip_line_from(s);
        EXPECT_EQ(conrt::read_text_line_from(s), "");
    }
    EXPECT_EQ(s.buffer[s.pos], 26);
    EXPECT_EQ(failure, 0);
}

TEST_F(Input, TextLines)
{
    give({"1+2\r\n", "\r\n", "last"});
    EXPECT_EQ(conrt::read_text_line_from(s), "1+2");
    EXPECT_EQ(s.buffer[s.pos], '\r');
    conrt::skip_line_from(s);
    EXPECT_EQ(conrt::read_text_line_from(s), "");
    conrt::skip_line_from(s);
    EXPECT_EQ(conrt::read_text_line_from(s), "last");
    conrt::skip_line_from(s);
    EXPECT_EQ(conrt::read_text_line_from(s), "");
}

TEST_F(Input, TextLinesHaveNoLengthLimit)
{
    std::deque<std::string> p;
    std::string expected;
    for (int i = 0; i < 100; ++i) {
        std::string piece(256, static_cast<char>('a' + i % 26));
        p.push_back(piece);
        expected += piece;
    }
    p.push_back("\r\nnext\r\n");
    give(p);
    EXPECT_EQ(conrt::read_text_line_from(s), expected);
    conrt::skip_line_from(s);
    EXPECT_EQ(conrt::read_text_line_from(s), "next");
}

TEST_F(Input, WrongStateAndPendingFailure)
{
    give({"5\r\n"});
    std::uint16_t failure;
    s.state = conrt::FileState::closed;
    EXPECT_EQ(read_int(failure), 0);
    EXPECT_EQ(failure, 103);

    // While a failure is pending nothing is read.
    s.state = conrt::FileState::input;
    conrt::failure_code = 101;
    EXPECT_EQ(conrt::read_int_from(s), 0);
    EXPECT_EQ(refills, 0);
    conrt::failure_code = 0;
    EXPECT_EQ(read_int(failure), 5);
}

}  // namespace
