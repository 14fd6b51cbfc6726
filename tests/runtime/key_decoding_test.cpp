// The bytes terminals send for keys, decoded into key events.

#include <gtest/gtest.h>

#include <string>

#include "key_sequences.hpp"
#include "screen/screen_mode.hpp"
#include "terminal/terminal_keys.hpp"

using namespace conrt;

namespace {

using testing_support::alt;

DecodedKey decode(const std::string& bytes, bool more_may_follow)
{
    return decode_key(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), more_may_follow);
}

// Sequences become key events.
TEST(KeyDecoding, SequencesBecomeKeys)
{
    for (const testing_support::KeySequence& c : testing_support::key_sequences) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        // Followed by a key of its own, which must stay unread.
        DecodedKey d = decode(c.bytes + "z", true);
        EXPECT_EQ(d.length, c.length);
        EXPECT_TRUE(d.is_key);
        EXPECT_TRUE(d.event.key_down);
        EXPECT_EQ(d.event.character, c.character);
        EXPECT_EQ(d.event.scan_code, c.scan_code);
        EXPECT_EQ(d.event.modifiers, c.modifiers);
        EXPECT_EQ(d.event.enhanced, c.enhanced);
    }
}

// An unfinished sequence waits, then is taken as it is.
TEST(KeyDecoding, UnfinishedTakenAsItIs)
{
    for (const char* prefix :
         {"\x1b", "\x1b[", "\x1b[1", "\x1b[1;", "\x1b[1;5", "\x1bO", "\x1b[[", "\x1b\x1b", "\xc4"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(prefix)));
        EXPECT_EQ(decode(prefix, true).length, 0u);
        DecodedKey d = decode(prefix, false);
        EXPECT_GE(d.length, 1u);
        EXPECT_TRUE(d.is_key);
    }
    // A lone Esc is the Esc key; what came with it is read again.
    DecodedKey d = decode("\x1b[1;", false);
    EXPECT_EQ(d.length, 1u);
    EXPECT_EQ(d.event.character, 27);
    EXPECT_EQ(d.event.scan_code, 1);
    EXPECT_EQ(d.event.modifiers, 0u);
    d = decode("\x1b\x1b", false);
    EXPECT_EQ(d.length, 2u);
    EXPECT_EQ(d.event.character, 27);
    EXPECT_EQ(d.event.modifiers, alt);
}

// Sequences of no key are taken whole.
TEST(KeyDecoding, UnknownOnesTakenWhole)
{
    for (const char* bytes : {"\x1b[<0;10;5M", "\x1b[?1;2c", "\x1b[99~", "\x1b[[Z", "\x1bOz", "\x1b[ q"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(bytes)));
        DecodedKey d = decode(std::string(bytes) + "z", true);
        EXPECT_EQ(d.length, std::string(bytes).size());
        EXPECT_FALSE(d.is_key);
    }
    // A control byte breaks a sequence off; it is read as a key of its own.
    DecodedKey d = decode("\x1b[1\r", true);
    EXPECT_EQ(d.length, 3u);
    EXPECT_FALSE(d.is_key);
}

// A key with no scan code is the extended code 0; the key after it is
// itself.
TEST(KeyDecoding, KeyAfterNoScanCode)
{
    for (const char* first : {"\x1b\xc3\xa9", "\xc0\x80"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(first)));
        std::string bytes = std::string(first) + "G";
        DecodedKey d = decode(bytes, true);
        ASSERT_EQ(d.length, bytes.size() - 1);
        EXPECT_EQ(translate_key(d.event).code, 0);
        EXPECT_TRUE(translate_key(d.event).extended);
        d = decode(bytes.substr(d.length), true);
        EXPECT_EQ(d.length, 1u);
        EXPECT_EQ(d.event.character, 'G');
        EXPECT_EQ(d.event.scan_code, 34);
        EXPECT_EQ(d.event.modifiers, shift);
        EXPECT_EQ(translate_key(d.event).code, 'G');
        EXPECT_FALSE(translate_key(d.event).extended);
    }
}

// A malformed character is a question mark, and the rest is read again.
TEST(KeyDecoding, MalformedIsQuestionMark)
{
    DecodedKey d = decode("\xc4" "a", true);
    EXPECT_EQ(d.length, 1u);
    EXPECT_EQ(d.event.character, '?');
    d = decode("\xff", true);
    EXPECT_EQ(d.length, 1u);
    EXPECT_EQ(d.event.character, '?');
}

}  // namespace
