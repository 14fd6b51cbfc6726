// Screen mode on the in-memory console: screen output at the edges of the
// window, clear_screen, placing, the text attribute and the cursor's
// visibility, the key codes of wait_key, the waits without a key, the line
// editor, frames, writing any cell, and following the window's size.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <conrt/conrt.hpp>

#include "memory_console.hpp"
#include "screen/screen_mode.hpp"
#include "streams.hpp"

using namespace conrt;
using testing_support::MemoryConsole;

namespace {

// Key events as a console reports them.
KeyEvent press(unsigned char character, std::uint8_t scan_code, unsigned modifiers = 0, bool enhanced = false)
{
    KeyEvent e;
    e.character = character;
    e.scan_code = scan_code;
    e.modifiers = modifiers;
    e.enhanced = enhanced;
    return e;
}
KeyEvent ch(unsigned char c) { return press(c, 0); }
KeyEvent enter() { return press(13, 28); }
KeyEvent left_arrow() { return press(0, 75, 0, true); }
KeyEvent modifier_key(std::uint16_t key_code, bool down)
{
    KeyEvent e;
    e.key_down = down;
    e.key_code = key_code;
    return e;
}
KeyEvent released(KeyEvent e)
{
    e.key_down = false;
    return e;
}

// A window of 10 x 4 cells at columns 3 ... 12 and rows 2 ... 5 of a
// buffer of 14 x 7 cells, which starts filled with dots so that what
// screen mode touches outside the window shows.
class Screen : public ::testing::Test {
protected:
    static constexpr Rect window{3, 2, 12, 5};

    void SetUp() override
    {
        open_standard_streams();
        bind_screen(console);
    }

    void type(std::vector<KeyEvent> keys)
    {
        for (const KeyEvent& k : keys) console.keys.push_back(k);
    }
    void type_text(const std::string& t)
    {
        for (unsigned char c : t) console.keys.push_back(ch(c));
    }

    std::vector<int> wait_keys(int count)
    {
        std::vector<int> codes;
        for (int i = 0; i < count; ++i) codes.push_back(static_cast<unsigned char>(wait_key()));
        return codes;
    }

    MemoryConsole console{14, 7, window, '.'};
};

// Writing as many bytes as the window is wide moves to the next row at once.
TEST_F(Screen, FullRowMovesToNextAtOnce)
{
    write_text("0123456789");
    EXPECT_EQ(console.window_row(2), "0123456789");
    EXPECT_EQ(console.cursor(), (Position{3, 3}));
    EXPECT_EQ(console.scrolls, 0);
    EXPECT_EQ(console.text(2, 1, 14), "..0123456789..");
    EXPECT_EQ(console.cell({3, 2}).attribute, MemoryConsole::start_attribute);
}

// The last cell of the bottom row scrolls at once.
TEST_F(Screen, LastCellScrollsAtOnce)
{
    clear_screen();
    write_text("top");
    console.set_cursor({3, 5});
    write_text("0123456789");
    EXPECT_EQ(console.scrolls, 1);
    EXPECT_EQ(console.window_row(2), "");  // "top" is gone
    EXPECT_EQ(console.window_row(4), "0123456789");
    EXPECT_EQ(console.window_row(5), "");
    EXPECT_EQ(console.cursor(), (Position{3, 5}));
    // The rows outside the window stay.
    EXPECT_EQ(console.text(1, 1, 14), "..............");
    EXPECT_EQ(console.text(6, 1, 14), "..............");
}

// A line end on the bottom row scrolls.
TEST_F(Screen, LineEndOnBottomScrolls)
{
    clear_screen();
    console.set_cursor({5, 5});
    write_text("ab");
    write_newline();
    EXPECT_EQ(console.scrolls, 1);
    EXPECT_EQ(console.window_row(4), "  ab");
    EXPECT_EQ(console.cursor(), (Position{3, 5}));
}

// Bell, backspace, line feed and carriage return.
TEST_F(Screen, BellBackspaceLfAndCr)
{
    clear_screen();
    write_text("\a");
    EXPECT_EQ(console.cursor(), (Position{3, 2}));
    write_text("\b");  // at the left column: nothing
    EXPECT_EQ(console.cursor(), (Position{3, 2}));
    write_text("ab\bc");
    EXPECT_EQ(console.window_row(2), "ac");
    write_text("\nd");  // one row down, the column stays
    EXPECT_EQ(console.window_row(3), "  d");
    write_text("\re");
    EXPECT_EQ(console.window_row(3), "e d");
    EXPECT_EQ(console.scrolls, 0);
}

// Output starts at the console's cursor.
TEST_F(Screen, StartsAtConsolesCursor)
{
    console.set_cursor({7, 3});
    write_char('x');
    EXPECT_EQ(console.cell({7, 3}).character, 'x');
    EXPECT_EQ(console.cursor(), (Position{8, 3}));
}

// Code page bytes go into the cells unchanged.
TEST_F(Screen, BytesGoIntoCellsUnchanged)
{
    write_text("\x9F\xFD\x07\x01");
    EXPECT_EQ(console.text(2, 3, 5), "\x9F\xFD\x01");
}

// Clearing the screen blanks only the window.
TEST_F(Screen, ClearBlanksOnlyTheWindow)
{
    write_text("abc");
    clear_screen();
    for (int row = 1; row <= 7; ++row) {
        for (int col = 1; col <= 14; ++col) {
            bool inside = row >= 2 && row <= 5 && col >= 3 && col <= 12;
            const auto& c = console.cell({col, row});
            EXPECT_EQ(c.character, inside ? ' ' : '.') << col << "," << row;
            if (inside) {
                EXPECT_EQ(c.attribute, MemoryConsole::start_attribute);
            }
        }
    }
    EXPECT_EQ(console.cursor(), (Position{3, 2}));
}

struct KeyCase {
    const char* name;
    std::vector<KeyEvent> events;
    std::vector<int> codes;
};

const KeyCase key_cases[] = {
    {"a", {ch('a')}, {'a'}},
    {"Enter", {enter()}, {13}},
    {"Ctrl+Enter", {press(10, 28, ctrl)}, {10}},
    {"keypad Enter", {press(13, 28, 0, true)}, {13}},
    {"Ctrl+keypad Enter", {press(10, 28, ctrl, true)}, {10}},
    {"Alt+Enter", {press(13, 28, left_alt)}, {0, 166}},
    {"F1", {press(0, 59)}, {0, 59}},
    {"Shift+F1", {press(0, 59, shift)}, {0, 84}},
    {"Ctrl+F10", {press(0, 68, ctrl)}, {0, 103}},
    {"Alt+F10", {press(0, 68, left_alt)}, {0, 113}},
    {"Ctrl+Alt+Shift+F1: Alt first", {press(0, 59, ctrl | left_alt | shift)}, {0, 104}},
    {"Ctrl+Shift+F1: Ctrl before Shift", {press(0, 59, ctrl | shift)}, {0, 94}},
    {"F11", {press(0, 87)}, {0, 133}},
    {"Shift+F12", {press(0, 88, shift)}, {0, 136}},
    {"Ctrl+F11", {press(0, 87, ctrl)}, {0, 137}},
    {"Alt+F12", {press(0, 88, left_alt)}, {0, 140}},
    {"Up", {press(0, 72, 0, true)}, {0, 72}},
    {"Shift+Up", {press(0, 72, shift, true)}, {0, 72}},
    {"Ctrl+Home", {press(0, 71, ctrl, true)}, {0, 119}},
    {"Ctrl+Up", {press(0, 72, ctrl, true)}, {0, 141}},
    {"Ctrl+keypad +", {press('+', 78, ctrl)}, {'+'}},
    {"Ctrl+Del", {press(0, 83, ctrl, true)}, {0, 147}},
    {"Alt+Del", {press(0, 83, left_alt, true)}, {0, 163}},
    {"Alt+keypad -", {press('-', 74, left_alt)}, {0, 74}},
    {"Shift+Tab", {press(9, 15, shift)}, {0, 15}},
    {"Tab", {press(9, 15)}, {9}},
    {"Ctrl+Tab", {press(0, 15, ctrl)}, {0, 148}},
    {"Alt+1", {press('1', 2, left_alt)}, {0, 120}},
    {"Alt+=", {press('=', 13, left_alt)}, {0, 131}},
    {"Alt+a", {press('a', 30, left_alt)}, {0, 30}},
    {"right Alt types its character", {press(0xD8, 3, right_alt)}, {0xD8}},
    {"keypad /", {press('/', 53, 0, true)}, {0, 53}},
    {"Ctrl+keypad /", {press('/', 53, ctrl, true)}, {0, 149}},
    {"Alt+keypad /", {press('/', 53, left_alt, true)}, {0, 164}},
    {"Ctrl+keypad *", {press(0, 55, ctrl)}, {0, 150}},
    {"Ctrl+2 gives no character", {press(0, 3, ctrl)}, {0, 3}},
    {"modifier presses and key releases are passed over",
     {modifier_key(key_shift, true), modifier_key(key_caps_lock, true), released(ch('x')), ch('A')},
     {'A'}},
    {"Alt+keypad 6, 5",
     {modifier_key(key_alt, true), press(0, 77, left_alt), released(press(0, 77, left_alt)), press(0, 76, left_alt),
      modifier_key(key_alt, false)},
     {65}},
    {"Alt-number entry with the right Alt",
     {press(0, 73, right_alt), press(0, 82, right_alt), modifier_key(key_alt, false)},
     {90}},
    {"Alt-number entry keeps 8 bits",
     {press(0, 80, left_alt), press(0, 76, left_alt), press(0, 71, left_alt), modifier_key(key_alt, false)},
     {1}},
    {"Alt released without digits delivers nothing", {modifier_key(key_alt, false), ch('b')}, {'b'}},
    // A key the keyboard has no scan code for (Alt with a character a
    // terminal sends as itself, or a character of code 0) is the
    // extended code 0, and the key after it is read as always.
    {"Alt with a key of no scan code", {press(0x82, 0, left_alt), ch('G')}, {0, 0, 'G'}},
    {"no character and no scan code", {press(0, 0), press(0, 71, 0, true)}, {0, 0, 0, 71}},
};

class WaitKey : public Screen, public ::testing::WithParamInterface<KeyCase> {};

// The codes wait_key gives for the keys.
TEST_P(WaitKey, Codes)
{
    const KeyCase& c = GetParam();
    SCOPED_TRACE(c.name);
    type(c.events);
    EXPECT_EQ(wait_keys(static_cast<int>(c.codes.size())), c.codes);
    EXPECT_TRUE(console.keys.empty());
}

// Asking first whether a key is waiting takes the events that deliver
// nothing (modifiers, releases, Alt-number digits) and keeps the key that
// delivers, so wait_key gives the same codes.
TEST_P(WaitKey, AfterKeyWaiting)
{
    const KeyCase& c = GetParam();
    SCOPED_TRACE(c.name);
    type(c.events);
    std::vector<int> codes;
    for (std::size_t i = 0; i < c.codes.size(); ++i) {
        EXPECT_TRUE(key_waiting()) << i;
        EXPECT_TRUE(key_within(100)) << i;
        codes.push_back(static_cast<unsigned char>(wait_key()));
    }
    EXPECT_EQ(codes, c.codes);
    EXPECT_FALSE(key_waiting());
    EXPECT_TRUE(console.keys.empty());
}
INSTANTIATE_TEST_SUITE_P(Screen, WaitKey, ::testing::ValuesIn(key_cases));

// A key that delivers nothing yet is not waiting.
TEST_F(Screen, UndeliveredKeyIsNotWaiting)
{
    // Alt held with keypad 6 and 5: the character comes with Alt's release.
    type({modifier_key(key_alt, true), press(0, 77, left_alt), press(0, 76, left_alt)});
    EXPECT_FALSE(key_within(250));
    EXPECT_TRUE(console.keys.empty());
    // The time limit goes to the console, no more than what is left of it.
    ASSERT_FALSE(console.waits.empty());
    for (int w : console.waits) EXPECT_LE(w, 250);
    EXPECT_GE(console.waits.front(), 200);
    type({modifier_key(key_alt, false)});
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(wait_key(), 65);
}

// A negative time limit does not wait.
TEST_F(Screen, NegativeLimitDoesNotWait)
{
    EXPECT_FALSE(key_within(-5));
    EXPECT_EQ(console.waits, std::vector<int>{0});
}

// Placing is in the window, counted from one.
TEST_F(Screen, PlacingCountsFromOne)
{
    EXPECT_TRUE(screen_mode_on());
    EXPECT_EQ(window_width(), 10);
    EXPECT_EQ(window_height(), 4);
    move_cursor(10, 4);
    EXPECT_EQ(console.cursor(), (Position{12, 5}));
    EXPECT_EQ(cursor_column(), 10);
    EXPECT_EQ(cursor_row(), 4);
    write_char('x');  // the last cell: the window scrolls
    EXPECT_EQ(console.scrolls, 1);
    move_cursor(2, 3);
    write_char('y');
    EXPECT_EQ(console.cell({4, 4}).character, 'y');
    EXPECT_EQ(cursor_column(), 3);
    EXPECT_EQ(cursor_row(), 3);
    // A place outside the window leaves the cursor where it is.
    for (auto [column, row] : std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {11, 1}, {1, 5}, {-1, -1}}) {
        move_cursor(column, row);
        EXPECT_EQ(console.cursor(), (Position{5, 4})) << column << "," << row;
    }
}

// Every cell written or blanked gets the text attribute.
TEST_F(Screen, CellsGetTheTextAttribute)
{
    EXPECT_EQ(text_attribute(), MemoryConsole::start_attribute);
    constexpr BYTE green_on_black = colours(light_green, black);
    static_assert(green_on_black == 0x0A && colours(white, red) == 0x4F);
    set_text_attribute(green_on_black);
    EXPECT_EQ(text_attribute(), green_on_black);
    clear_screen();
    EXPECT_EQ(console.cell({12, 5}).attribute, green_on_black);
    write_text("ab");
    EXPECT_EQ(console.cell({3, 2}).attribute, green_on_black);
    set_text_attribute(colours(yellow, blue));
    // The line editor's echo and its erasing.
    type({ch('1'), ch('2'), press(8, 14), enter()});
    EXPECT_EQ(read_text_line(), "1");
    EXPECT_EQ(console.cell({5, 2}).attribute, colours(yellow, blue));
    EXPECT_EQ(console.cell({6, 2}).attribute, colours(yellow, blue));
    EXPECT_EQ(console.cell({3, 2}).attribute, green_on_black);
    // The row a scroll blanks.
    set_text_attribute(colours(white, red));
    move_cursor(1, 4);
    write_newline();
    EXPECT_EQ(console.scrolls, 1);
    EXPECT_EQ(console.cell({7, 5}).attribute, colours(white, red));
}

TEST_F(Screen, TheCursorIsHiddenAndShown)
{
    EXPECT_TRUE(console.cursor_shown);
    hide_cursor();
    EXPECT_FALSE(console.cursor_shown);
    show_cursor();
    EXPECT_TRUE(console.cursor_shown);
}

TEST_F(Screen, WaitKeyShowsNothing)
{
    type({ch('q')});
    wait_key();
    EXPECT_EQ(console.window_row(2), "..........");
    EXPECT_EQ(console.cursor(), (Position{3, 2}));
}

struct LineCase {
    const char* name;
    std::vector<KeyEvent> keys;
    std::string line;
    std::string shown;  // the window's first row afterwards
};

const KeyEvent home = press(0, 71, 0, true), right = press(0, 77, 0, true), end = press(0, 79, 0, true);
const KeyEvent backspace = press(8, 14), esc = press(27, 1);

const LineCase line_cases[] = {
    {"typed", {ch('4'), ch('2')}, "42", "42"},
    {"1 2 3 Left Left 9", {ch('1'), ch('2'), ch('3'), left_arrow(), left_arrow(), ch('9')}, "193", "193"},
    {"Backspace at the end", {ch('1'), ch('2'), backspace}, "1", "1"},
    {"Ctrl-S as Backspace", {ch('1'), ch('2'), ch(19)}, "1", "1"},
    {"Backspace away from the end deletes nothing", {ch('1'), ch('2'), left_arrow(), backspace}, "12", "12"},
    {"Backspace on an empty line", {backspace}, "", ""},
    {"Esc after a move back", {ch('a'), ch('b'), ch('c'), left_arrow(), left_arrow(), esc}, "", ""},
    {"Ctrl-Y", {ch('a'), ch('b'), ch(25), ch('x')}, "x", "x"},
    {"Ctrl-Z ignored", {ch('1'), ch(26), ch('2')}, "12", "12"},
    {"Home and overwrite", {ch('1'), ch('2'), ch('3'), home, ch('9')}, "923", "923"},
    {"Home, Right, End", {ch('1'), ch('2'), ch('3'), home, right, ch('9'), end, ch('4')}, "1934", "1934"},
    {"Right at the end does nothing", {ch('1'), right, ch('2')}, "12", "12"},
    {"Left at the start does nothing", {left_arrow(), ch('1')}, "1", "1"},
    {"keypad /", {ch('8'), press('/', 53, 0, true), ch('2')}, "8/2", "8/2"},
    {"other extended keys ignored", {ch('1'), press(0, 59), press(0, 72, 0, true), ch('2')}, "12", "12"},
    {"a key of no scan code ignored, the next one typed", {ch('1'), press(0x82, 0, left_alt), ch('G')}, "1G", "1G"},
};

class LineEditor : public Screen, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineEditor, EditsTheLine)
{
    const LineCase& c = GetParam();
    SCOPED_TRACE(c.name);
    clear_screen();
    type(c.keys);
    type({enter()});
    EXPECT_EQ(read_text_line(), c.line);
    EXPECT_EQ(console.window_row(2), c.shown);
    EXPECT_EQ(console.cursor(), (Position{3, 3}));
    EXPECT_TRUE(console.keys.empty());
}
INSTANTIATE_TEST_SUITE_P(Screen, LineEditor, ::testing::ValuesIn(line_cases));

// The line ends with CR LF after its last byte.
TEST_F(Screen, LineEndsWithCrLf)
{
    type({ch('1'), ch('2'), ch('3'), left_arrow(), left_arrow(), enter()});
    read_text_line();
    ASSERT_EQ(input_stream.end, 5u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(input_stream.buffer), 5), "123\r\n");
}

// A line holds at most 254 characters.
TEST_F(Screen, LineHoldsAtMost254)
{
    clear_screen();
    type_text(std::string(254, 'a') + "bc");
    type({enter()});
    EXPECT_EQ(read_text_line(), std::string(254, 'a'));
    // The window is 10 wide: 254 echoed characters end on the fifth line,
    // after the window scrolled; the line end moved to the row below.
    EXPECT_EQ(console.cursor(), (Position{3, 5}));
}

// read_int passes over empty lines, and skip_line over the rest of the line.
TEST_F(Screen, ReadIntAndSkipLine)
{
    clear_screen();
    type({enter()});
    type_text("  4 5");
    type({enter()});
    EXPECT_EQ(read_int(), 4);
    skip_line();
    EXPECT_TRUE(console.keys.empty());
    EXPECT_EQ(console.window_row(3), "  4 5");
    EXPECT_EQ(console.cursor(), (Position{3, 4}));
}

// A pending code is the first character of the next line.
TEST_F(Screen, PendingCodeStartsNextLine)
{
    clear_screen();
    type({press(0, 59), enter()});
    EXPECT_EQ(wait_key(), 0);
    EXPECT_EQ(read_text_line(), ";");
    EXPECT_EQ(console.window_row(2), ";");
}

TEST_F(Screen, EchoWrapsAtTheRightColumn)
{
    clear_screen();
    write_text("prompt: ");
    type_text("12345");
    type({enter()});
    EXPECT_EQ(read_int(), 12345);
    EXPECT_EQ(console.window_row(2), "prompt: 12");
    EXPECT_EQ(console.window_row(3), "345");
}

struct EraseCase {
    const char* name;
    Position start;  // where the prompt is written
    std::string typed;
    std::vector<KeyEvent> keys;  // then these, then Enter
    std::string line;
    std::vector<std::string> rows;  // the window's rows 2 ... 5 afterwards
};

// Erasing takes back the echo byte by byte from where it ended: over the
// wrap to the end of the row above, over a line feed to the row above, and
// not at all over a bell; the cursor ends where the next byte goes.
// clang-format off
const EraseCase erase_cases[] = {
    {"Backspace over the wrap", {3, 2}, "12345", {backspace, backspace, backspace, backspace}, "1",
     {"prompt: 1", "", "", ""}},
    {"typing after it goes where the erased byte was", {3, 2}, "12345",
     {backspace, backspace, backspace, backspace, ch('a'), ch('b')}, "1ab", {"prompt: 1a", "b", "", ""}},
    {"Esc", {3, 2}, "1234567890123", {left_arrow(), esc}, "", {"prompt:", "", "", ""}},
    {"a line feed and a bell typed", {3, 2}, "1\x07\n2", {backspace, backspace, backspace, ch('x')}, "1x",
     {"prompt: 1x", "", "", ""}},
    {"a wrap that scrolled the window", {3, 5}, "1234", {backspace, backspace, backspace, ch('x')}, "1x",
     {"", "prompt: 1x", "", ""}},  // and Enter scrolled it once more
    {"Left over the wrap, then Esc", {3, 2}, "12345", {left_arrow(), left_arrow(), left_arrow(), esc}, "",
     {"prompt:", "", "", ""}},
    {"Left over the wrap, then typing overwrites", {3, 2}, "12345", {left_arrow(), left_arrow(), left_arrow(), ch('x')},
     "12x45", {"prompt: 12", "x45", "", ""}},
    {"Home over the wrap, then typing overwrites", {3, 2}, "12345", {home, ch('a'), ch('b'), ch('c')},
     "abc45", {"prompt: ab", "c45", "", ""}},
};
// clang-format on

class Erasing : public Screen, public ::testing::WithParamInterface<EraseCase> {};

// Erasing goes back over the wrap of the line.
TEST_P(Erasing, GoesBackOverWrap)
{
    const EraseCase& c = GetParam();
    SCOPED_TRACE(c.name);
    clear_screen();
    console.set_cursor(c.start);
    write_text("prompt: ");
    type_text(c.typed);
    type(c.keys);
    type({enter()});
    EXPECT_EQ(read_text_line(), c.line);
    for (int row = 2; row <= 5; ++row) EXPECT_EQ(console.window_row(row), c.rows[row - 2]) << "row " << row;
    EXPECT_TRUE(console.keys.empty());
}
INSTANTIATE_TEST_SUITE_P(Screen, Erasing, ::testing::ValuesIn(erase_cases));

// Erasing a line longer than the window stops at its top left cell.
TEST_F(Screen, ErasingStopsAtTopLeft)
{
    clear_screen();
    type_text(std::string(45, 'a'));
    type({press(27, 1), ch('x'), enter()});
    EXPECT_EQ(read_text_line(), "x");
    EXPECT_EQ(console.window_row(2), "x");
    for (int row = 3; row <= 5; ++row) EXPECT_EQ(console.window_row(row), "") << row;
}

}  // namespace

namespace {

// A frame's operations reach the console in one hand-over when the
// outermost frame ends; a key wait or a line read inside it hands over
// what is held before it waits.
TEST_F(Screen, FrameHandsOverOnceAtEnd)
{
    const int before = console.hand_overs;
    {
        Frame outer;
        clear_screen();
        write_text("ab");
        {
            Frame inner;
            move_cursor(5, 3);
            write_cell(10, 4, 'z');
        }
        EXPECT_TRUE(console.held);
        EXPECT_EQ(console.hand_overs, before);
        hide_cursor();
    }
    EXPECT_FALSE(console.held);
    EXPECT_EQ(console.hand_overs, before + 1);
    EXPECT_EQ(console.window_row(2), "ab");
    EXPECT_EQ(console.cell({12, 5}).character, 'z');
    EXPECT_EQ(console.cursor(), (Position{7, 4}));
}

// A key wait or a line read inside a frame hands the output over first.
TEST_F(Screen, WaitInFrameHandsOverFirst)
{
    struct Case {
        const char* name;
        std::vector<KeyEvent> keys;
        std::function<void()> wait;
    };
    const Case cases[] = {
        {"wait_key", {ch('a')}, [] { wait_key(); }},
        {"the extended code wait_key has pending", {press(0, 59)}, [] { wait_key(); }},
        {"key_waiting", {}, [] { key_waiting(); }},
        {"key_within", {}, [] { key_within(10); }},
        {"read_int", {ch('4'), enter()}, [] { read_int(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        type(c.keys);
        Frame frame;
        if (std::string(c.name).starts_with("the extended")) wait_key();
        write_text("x");
        const int before = console.hand_overs;
        c.wait();
        EXPECT_EQ(console.waits_with_output_held, 0);
        EXPECT_GE(console.hand_overs, before + 1);
        console.keys.clear();
    }
}

// write_cell writes any cell of the window and leaves the cursor where it was.
// The last cell of the window, the bottom right one, is written without a
// scroll, and the text written next goes on at the cursor.
TEST_F(Screen, WriteCellLeavesTheCursor)
{
    clear_screen();
    write_text("top");
    set_text_attribute(colours(white, red));
    write_cell(10, 4, 'z');
    write_cell(1, 4, 'a');
    write_cell(10, 1, '\a');  // a control byte is a cell's character too
    write_cell(11, 1, 'n');   // outside the window: nothing
    write_cell(1, 5, 'n');
    write_cell(0, 1, 'n');
    EXPECT_EQ(console.scrolls, 0);
    EXPECT_EQ(console.window_row(2), "top      \a");
    EXPECT_EQ(console.window_row(5), "a        z");
    EXPECT_EQ(console.cell({12, 5}).attribute, colours(white, red));
    EXPECT_EQ(console.cursor(), (Position{6, 2}));
    write_text("!");
    EXPECT_EQ(console.window_row(2), "top!     \a");
    EXPECT_EQ(console.text(6, 1, 14), "..............");
    EXPECT_EQ(console.text(1, 1, 14), "..............");
}

// Only a program that follows the window's size is told of a change, as
// the extended code window_size_changed, and its window is the new one
// from the moment the wait meets the change; keys typed before the change
// come first.
TEST_F(Screen, SizeChangeToldWhenFollowed)
{
    console.change_window({3, 2, 8, 4});
    EXPECT_FALSE(key_waiting());
    EXPECT_EQ(window_width(), 10);

    follow_window_size();
    type({ch('a')});
    console.change_window({3, 2, 8, 4});
    move_cursor(10, 4);
    EXPECT_EQ(wait_key(), 'a');
    EXPECT_EQ(window_width(), 10);
    EXPECT_TRUE(key_within(100));
    EXPECT_EQ(window_width(), 6);
    EXPECT_EQ(window_height(), 3);
    EXPECT_EQ(wait_key(), 0);
    EXPECT_EQ(wait_key(), window_size_changed);
    EXPECT_EQ(static_cast<unsigned char>(window_size_changed), 255);
    // The cursor is in the new window, and placing is by its size.
    EXPECT_EQ(cursor_column(), 6);
    EXPECT_EQ(cursor_row(), 3);
    move_cursor(7, 1);
    EXPECT_EQ(cursor_column(), 6);
    write_cell(6, 3, 'z');
    EXPECT_EQ(console.cell({8, 4}).character, 'z');
    EXPECT_EQ(console.scrolls, 0);
    // The line editor passes it over, as every extended key but its own.
    console.change_window({3, 2, 12, 5});
    type_text("12");
    type({enter()});
    EXPECT_EQ(read_int(), 12);
    EXPECT_EQ(window_width(), 10);
}

}  // namespace
