// The bytes terminals send for keys, decoded into key events.

#include <gtest/gtest.h>

#include <string>

#include "screen/screen_mode.hpp"
#include "posix/terminal_keys.hpp"

using namespace conrt;

namespace {

struct Case {
    std::string bytes;
    std::size_t length;     // bytes taken
    int character;
    int scan_code;
    unsigned modifiers;
    bool enhanced;
};

constexpr unsigned alt = left_alt;

DecodedKey decode(const std::string& bytes, bool more_may_follow)
{
    return decode_key(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), more_may_follow);
}

TEST(KeyDecoding, SequencesBecomeKeyEvents)
{
    const Case cases[] = {
        // Characters, control bytes and Alt with them.
        {"a", 1, 'a', 30, 0, false},
        {"A", 1, 'A', 30, shift, false},
        {"1", 1, '1', 2, 0, false},
        {";", 1, ';', 39, 0, false},
        {"?", 1, '?', 53, shift, false},
        {" ", 1, ' ', 57, 0, false},
        {"\r", 1, 13, 28, 0, false},
        {"\t", 1, 9, 15, 0, false},
        {"\x7f", 1, 8, 14, 0, false},                     // Backspace
        {"\x08", 1, 8, 35, ctrl, false},                  // Ctrl+H
        {"\n", 1, 10, 36, ctrl, false},                   // Ctrl+J
        {"\x01", 1, 1, 30, ctrl, false},                  // Ctrl+A
        {"\x13", 1, 19, 31, ctrl, false},                 // Ctrl+S
        {"\x1a", 1, 26, 44, ctrl, false},                 // Ctrl+Z
        {std::string(1, '\0'), 1, 0, 3, ctrl, false},     // Ctrl+Space
        {"\x1b" "a", 2, 'a', 30, alt, false},
        {"\x1b" "1", 2, '1', 2, alt, false},
        {"\x1b\r", 2, 13, 28, alt, false},
        {"\x1b\x1b", 2, 27, 1, alt, false},
        {"\x1b\x1b[A", 4, 0, 72, alt, true},              // Alt+Up, sent as ESC and Up
        // UTF-8 characters arrive as code page 852 bytes.
        {"\xc4\x8d", 2, 0x9F, 0, 0, false},               // c with caron
        {"\xc5\x99", 2, 0xFD, 0, 0, false},               // r with caron
        {"\xe2\x82\xac", 3, '?', 0, 0, false},            // the euro sign is not in the code page
        {"\x1b\xc3\xa1", 3, 0xA0, 0, alt, false},
        {"\x1b\xc3\xa9", 3, 0x82, 0, alt, false},         // Alt with e acute: no scan code
        {"\xc0\x80", 2, 0, 0, 0, false},                 // code 0 in two bytes: no key of the keyboard
        // Cursor keys: CSI and SS3 forms, with modifiers.
        {"\x1b[A", 3, 0, 72, 0, true},
        {"\x1b[B", 3, 0, 80, 0, true},
        {"\x1b[C", 3, 0, 77, 0, true},
        {"\x1b[D", 3, 0, 75, 0, true},
        {"\x1bOA", 3, 0, 72, 0, true},
        {"\x1bOD", 3, 0, 75, 0, true},
        {"\x1b[1;2A", 6, 0, 72, shift, true},
        {"\x1b[1;3D", 6, 0, 75, alt, true},
        {"\x1b[1;5C", 6, 0, 77, ctrl, true},
        {"\x1b[1;8B", 6, 0, 80, shift | alt | ctrl, true},
        {"\x1b[1;9A", 6, 0, 72, alt, true},               // Meta is taken as Alt
        {"\x1b[E", 3, 0, 76, 0, false},                   // keypad 5
        // Home and End in all their forms.
        {"\x1b[H", 3, 0, 71, 0, true},
        {"\x1bOH", 3, 0, 71, 0, true},
        {"\x1b[1~", 4, 0, 71, 0, true},
        {"\x1b[7~", 4, 0, 71, 0, true},
        {"\x1b[1;5H", 6, 0, 71, ctrl, true},
        {"\x1b[F", 3, 0, 79, 0, true},
        {"\x1bOF", 3, 0, 79, 0, true},
        {"\x1b[4~", 4, 0, 79, 0, true},
        {"\x1b[8~", 4, 0, 79, 0, true},
        // Insert, Delete, Page Up, Page Down.
        {"\x1b[2~", 4, 0, 82, 0, true},
        {"\x1b[3~", 4, 0, 83, 0, true},
        {"\x1b[3;5~", 6, 0, 83, ctrl, true},
        {"\x1b[5~", 4, 0, 73, 0, true},
        {"\x1b[6~", 4, 0, 81, 0, true},
        // Function keys.
        {"\x1bOP", 3, 0, 59, 0, false},
        {"\x1bOS", 3, 0, 62, 0, false},
        {"\x1b[11~", 5, 0, 59, 0, false},
        {"\x1b[14~", 5, 0, 62, 0, false},
        {"\x1b[[A", 4, 0, 59, 0, false},                  // Linux console
        {"\x1b[[E", 4, 0, 63, 0, false},
        {"\x1b[1;2P", 6, 0, 59, shift, false},
        {"\x1b[1;5S", 6, 0, 62, ctrl, false},
        {"\x1b[15~", 5, 0, 63, 0, false},
        {"\x1b[17~", 5, 0, 64, 0, false},
        {"\x1b[21~", 5, 0, 68, 0, false},
        {"\x1b[21;3~", 7, 0, 68, alt, false},
        {"\x1b[23~", 5, 0, 87, 0, false},
        {"\x1b[24;2~", 7, 0, 88, shift, false},
        // Tab with Shift, the keypad in application mode, other keys with
        // modifiers.
        {"\x1b[Z", 3, 9, 15, shift, false},
        {"\x1bOM", 3, 13, 28, 0, true},
        {"\x1bOo", 3, '/', 53, 0, true},
        {"\x1bOj", 3, '*', 55, 0, false},
        {"\x1bOp", 3, '0', 82, 0, false},
        {"\x1bOy", 3, '9', 73, 0, false},
        {"\x1b[13;5u", 7, 10, 28, ctrl, false},           // Ctrl+Enter
        {"\x1b[27;5;13~", 10, 10, 28, ctrl, false},
        {"\x1b[97;5u", 7, 1, 30, ctrl, false},            // Ctrl+A
        {"\x1b[9;2u", 6, 9, 15, shift, false},            // Shift+Tab
        {"\x1b[345;3u", 8, 0xFD, 0, alt, false},          // Alt with r with caron
    };
    for (const Case& c : cases) {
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

TEST(KeyDecoding, AnUnfinishedSequenceWaitsThenIsTakenAsItIs)
{
    for (const char* prefix : {"\x1b", "\x1b[", "\x1b[1", "\x1b[1;", "\x1b[1;5", "\x1bO", "\x1b[[", "\x1b\x1b", "\xc4"}) {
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

TEST(KeyDecoding, SequencesOfNoKeyAreTakenWhole)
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
TEST(KeyDecoding, TheKeyAfterAKeyOfNoScanCodeIsItself)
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

TEST(KeyDecoding, AMalformedCharacterIsAQuestionMarkAndTheRestIsReadAgain)
{
    DecodedKey d = decode("\xc4" "a", true);
    EXPECT_EQ(d.length, 1u);
    EXPECT_EQ(d.event.character, '?');
    d = decode("\xff", true);
    EXPECT_EQ(d.length, 1u);
    EXPECT_EQ(d.event.character, '?');
}

}  // namespace
