// The terminal console's bytes on a pseudo-terminal whose other end the test
// plays, against a VT terminal's model: the cursor after the last column of
// a row, where terminals differ unless the next move is explicit, the
// bottom right cell included; a held frame in one write, and what an ending
// signal's handler hands out of it; a change of the window's size; the
// cursor position answer taken into the window; the colours' numbers; the
// wait for the rest of a sequence after its Esc, and key_within's wait. The
// console runs in a child process, driven through its interface.

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <conrt/screen.hpp>

#include "posix/system_calls_posix.hpp"
#include "pty.hpp"
#include "screen/console.hpp"
#include "screen/screen_mode.hpp"
#include "streams.hpp"
#include "vt_terminal.hpp"

namespace {

using conrt::Console;
using conrt::Position;
using testing_support::PtyRun;
using testing_support::run_on_pty;
using testing_support::Timed;
using testing_support::VtTerminal;

// Runs `use` on the console opened on the pseudo-terminal, then gives the
// console back; the child's exit code is what `use` returns (90: no console).
PtyRun with_console(const std::function<int(Console&)>& use, const std::vector<Timed>& typed = {},
                    const std::string& position = "\x1b[1;1R")
{
    return run_on_pty(
        [&] {
            Console* c = conrt::open_console();
            if (c == nullptr) return 90;
            int result = use(*c);
            conrt::close_console();
            return result;
        },
        typed, position);
}

struct Cell {
    Position at;
    const char* character;
};

// After the last column the terminal ends where the console says.
TEST(Tty, LastColumnEndsWhereConsoleSays)
{
    struct Case {
        const char* name;
        std::function<void(Console&)> output;
        Position cursor;  // set last, where the terminal's cursor must end
        std::vector<Cell> cells;
    };
    const conrt::Rect window{1, 1, 80, 25};
    auto put = [](Console& c, Position p, char ch) { c.write_cell(p, static_cast<unsigned char>(ch), 7); };
    const Case cases[] = {
        {"the last column, then one back", [&](Console& c) { put(c, {80, 3}, 'a'); }, {79, 3}, {{{80, 3}, "a"}}},
        {"the last column, then the cell before it",
         [&](Console& c) {
             put(c, {80, 3}, 'a');
             put(c, {79, 3}, 'b');
         },
         {80, 3},
         {{{79, 3}, "b"}, {{80, 3}, "a"}, {{1, 4}, " "}}},
        {"the last column twice",
         [&](Console& c) {
             put(c, {80, 3}, 'a');
             put(c, {80, 3}, 'b');
         },
         {80, 3},
         {{{80, 3}, "b"}, {{1, 4}, " "}}},
        {"the last column, then straight down", [&](Console& c) { put(c, {80, 3}, 'a'); }, {80, 4}, {{{80, 3}, "a"}}},
        {"the last column, blanked",
         [&](Console& c) {
             put(c, {80, 3}, 'a');
             c.blank({80, 3}, 1, 7);
         },
         {1, 3},
         {{{80, 3}, " "}}},
        {"the last column, then the next row",
         [&](Console& c) {
             put(c, {80, 3}, 'a');
             put(c, {1, 4}, 'b');
         },
         {2, 4},
         {{{80, 3}, "a"}, {{1, 4}, "b"}}},
        {"the bottom right cell, then a scroll",
         [&](Console& c) {
             put(c, {80, 25}, 'a');
             c.scroll_up(window, 7);
             put(c, {1, 25}, 'b');
         },
         {2, 25},
         {{{80, 24}, "a"}, {{80, 25}, " "}, {{1, 25}, "b"}}},
        {"the bottom right cell, a scroll, and the last column again",
         [&](Console& c) {
             put(c, {80, 25}, 'a');
             c.scroll_up(window, 7);
             put(c, {80, 25}, 'b');
             c.scroll_up(window, 7);
         },
         {80, 25},
         {{{80, 23}, "a"}, {{80, 24}, "b"}, {{80, 25}, " "}}},
        {"the bottom right cell alone, no scroll",
         [&](Console& c) {
             put(c, {1, 1}, 't');
             put(c, {80, 25}, 'a');
         },
         {3, 3},
         {{{1, 1}, "t"}, {{80, 25}, "a"}, {{80, 24}, " "}}},
        {"a scroll from within the bottom row",
         [&](Console& c) {
             put(c, {5, 25}, 'a');
             c.scroll_up(window, 7);
         },
         {6, 25},
         {{{5, 24}, "a"}, {{5, 25}, " "}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyRun run = with_console([&](Console& console) {
            c.output(console);
            console.set_cursor(c.cursor);
            return console.cursor() == c.cursor ? 0 : 1;
        });
        EXPECT_EQ(run.exit_code, 0);
        VtTerminal terminal(80, 25, 1, 1);
        terminal.receive(run.output);
        EXPECT_EQ(terminal.faults(), std::vector<std::string>{}) << testing::PrintToString(run.output);
        EXPECT_EQ(terminal.column(), c.cursor.column) << testing::PrintToString(run.output);
        EXPECT_EQ(terminal.row(), c.cursor.row) << testing::PrintToString(run.output);
        for (const Cell& cell : c.cells) {
            EXPECT_EQ(terminal.cell(cell.at.column, cell.at.row), cell.character)
                << cell.at.column << "," << cell.at.row;
        }
    }
}

// The writes the console makes, counted in the child through the system
// calls' table.
int writes = 0;
ssize_t (*system_write)(int, const void*, size_t) = nullptr;

void count_writes()
{
    system_write = conrt::platform::system_calls.write;
    conrt::platform::system_calls.write = [](int fd, const void* data, size_t n) {
        ++writes;
        return system_write(fd, data, n);
    };
}

// A held frame's operations, the whole bottom row among them, go out in one
// write when the hold ends, with the cursor put where the frame left it;
// nothing scrolls.
TEST(Tty, HeldFrameInOneWrite)
{
    PtyRun run = with_console([](Console& c) {
        c.write_cell({1, 1}, 't', 7);
        c.set_cursor({2, 1});
        count_writes();
        c.hold_output(true);
        for (int column = 1; column <= 80; ++column) c.write_cell({column, 25}, 'a' + column % 26, 7);
        c.set_cursor({5, 5});
        c.blank({1, 3}, 4, 7);
        c.set_cursor({6, 5});
        const int held = writes;
        c.hold_output(false);
        return held == 0 && writes == 1 ? 0 : 1;
    });
    EXPECT_EQ(run.exit_code, 0);
    VtTerminal terminal(80, 25, 1, 1);
    terminal.receive(run.output);
    EXPECT_EQ(terminal.faults(), std::vector<std::string>{}) << testing::PrintToString(run.output);
    EXPECT_EQ(terminal.cell(1, 1), "t");
    EXPECT_EQ(terminal.cell(1, 25), "b");
    EXPECT_EQ(terminal.cell(80, 25), "c");
    EXPECT_EQ(terminal.column(), 6);
    EXPECT_EQ(terminal.row(), 5);
}

// An ending signal's handler inside a frame hands out the operations held
// whole, once, then takes the cursor below the picture, below the row of
// the operation it lands in the middle of too, whose bytes are left.
TEST(Tty, SignalInFrameSendsWholeOps)
{
    PtyRun run = run_on_pty(
        [] {
            Console* c = conrt::open_console();
            if (c == nullptr) return 90;
            c->hold_output(true);
            c->write_cell({1, 2}, 'a', 7);
            c->set_cursor({2, 2});
            c->write_cell({1, 3}, 'b', 7);  // its operation not yet ended
            conrt::close_console_at_signal();
            _exit(0);
        },
        {}, "\x1b[1;1R");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, "\x1b[6n\r\na\x1b[4;1H");
}

// An ending signal in the middle of an operation that goes back to the
// terminal's own colours leaves that operation's bytes unsent: the handler
// gives the terminal its own colours all the same.
TEST(Tty, SignalMidOpRestoresColours)
{
    PtyRun run = run_on_pty(
        [] {
            Console* c = conrt::open_console();
            if (c == nullptr) return 90;
            c->write_cell({1, 2}, 'a', 0x0A);
            c->set_cursor({2, 2});            // its operation ends: it goes out
            c->write_cell({2, 2}, 'b', 7);  // its operation not yet ended
            conrt::close_console_at_signal();
            _exit(0);
        },
        {}, "\x1b[1;1R");
    EXPECT_EQ(run.exit_code, 0);
    const std::string sent = "\x1b[6n\r\n\x1b[92;40ma";
    ASSERT_EQ(run.output.substr(0, sent.size()), sent) << run.output;
    // The last colours sent are the terminal's own.
    EXPECT_EQ(run.output.rfind("\x1b[0m"), run.output.rfind('m') - 3) << run.output;
}

// A change of the terminal's size is an event only when the size is
// followed: then the window is the new size, the cursor is taken into it,
// and the next move is explicit, as nothing is known of where the terminal
// has put its cursor.
TEST(Tty, SizeChangeIsEventWhenFollowed)
{
    for (bool follow : {false, true}) {
        SCOPED_TRACE(follow ? "followed" : "not followed");
        PtyRun run = with_console([follow](Console& c) {
            if (follow) c.follow_window_size();
            c.set_cursor({70, 20});
            winsize ws{};
            ws.ws_col = 50;
            ws.ws_row = 15;
            if (ioctl(STDIN_FILENO, TIOCSWINSZ, &ws) != 0) return 91;
            const bool event = c.key_event_waiting(follow ? 5000 : 300);
            if (event != follow) return 1;
            if (!follow) return c.window().right == 80 && c.window().bottom == 25 ? 0 : 2;
            if (!c.read_key().window_changed) return 3;
            if (c.window().right != 50 || c.window().bottom != 15) return 4;
            if (c.cursor() != Position{50, 15}) return 5;
            c.set_cursor({49, 15});
            return c.key_event_waiting(0) ? 6 : 0;
        });
        EXPECT_EQ(run.exit_code, 0);
        if (follow) {
            EXPECT_TRUE(run.output.ends_with("\x1b[15;49H")) << testing::PrintToString(run.output);
        }
    }
}

// The answer comes from whatever the terminal is: numbers of any length,
// and positions outside the window, give the nearest cell of the window;
// keys typed before the answer stay to be read.
TEST(Tty, CursorAnswerTakenIntoWindow)
{
    struct Case {
        std::string answer;
        Position cursor;
    };
    const Case cases[] = {
        {"\x1b[7;9R", {9, 7}},
        {"\x1b[25;80R", {80, 25}},
        {"\x1b[26;81R", {80, 25}},
        {"\x1b[2147483647;2147483647R", {80, 25}},
        {"\x1b[99999999999999999999;1R", {1, 25}},
        {"\x1b[1;4294967297R", {80, 1}},
        {"q\x1b[3;81R", {80, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.answer));
        const bool typed_first = c.answer[0] == 'q';
        PtyRun run = with_console(
            [&](Console& console) {
                if (console.cursor() != c.cursor) return 1;
                if (typed_first && console.read_key().character != 'q') return 2;
                // One column to the left is a backspace from where the
                // console takes the terminal's cursor to be.
                if (c.cursor.column > 1) console.set_cursor({c.cursor.column - 1, c.cursor.row});
                return 0;
            },
            {}, c.answer);
        EXPECT_EQ(run.exit_code, 0);
        if (c.cursor.column > 1) {
            EXPECT_EQ(run.output, "\x1b[6n\b");
        }
    }
}

// After an Esc the console waits a moment for the rest of a sequence: a
// tail that arrives within it makes one key with the Esc, a byte that
// comes later is a key of its own after the Esc key.
TEST(Tty, EscWaitsForItsSequence)
{
    struct Case {
        const char* name;
        std::vector<Timed> typed;
        std::vector<unsigned> keys;  // each key's character, or 0x100 + its scan code when it has none
        int latest_ms;               // the longest gap that keeps the case what it is; 0: no limit
    };
    const Case cases[] = {
        {"Up, its tail late", {{0, "\x1b"}, {5, "[A"}, {5, "x"}}, {0x100 + 0x48, 'x'}, 40},
        {"Up, its last byte late", {{0, "\x1b["}, {5, "A"}, {5, "x"}}, {0x100 + 0x48, 'x'}, 40},
        {"a lone Esc", {{0, "\x1b"}, {200, "x"}}, {27, 'x'}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The delays are the machine's to keep: on a busy one a tail can
        // go out later than meant, or the console can read a byte later
        // than it came. A fault gives the wrong keys every time; a late
        // attempt is run again, three times at most.
        bool in_time = false;
        int exit_code = -1;
        for (int attempt = 0; attempt < 3 && !(in_time && exit_code == 0); ++attempt) {
            PtyRun run = with_console(
                [&](Console& console) {
                    for (unsigned key : c.keys) {
                        conrt::KeyEvent e = console.read_key();
                        unsigned got = e.character != 0 ? e.character : 0x100u + e.scan_code;
                        if (!e.key_down || got != key) return 1;
                    }
                    return 0;
                },
                c.typed);
            in_time = true;
            for (std::size_t i = 1; i < run.typed_after_ms.size() && c.latest_ms > 0; ++i) {
                in_time = in_time && run.typed_after_ms[i] <= c.latest_ms;
            }
            exit_code = run.exit_code;
        }
        EXPECT_TRUE(in_time) << "the tail went out too late three times over";
        EXPECT_EQ(exit_code, 0);
    }
}

// A cell's colours go out as SGR numbers in the terminal's order of the
// colours, which puts red in bit 0 where the console puts blue; the upper
// eight are the bright ones. Each colour is written once as the text and
// once as the background, each from the terminal's own colours, where both
// numbers are sent.
TEST(Tty, SixteenColours)
{
    using namespace conrt;
    struct Case {
        Colour colour;
        const char* text;
        const char* background;
    };
    const Case cases[] = {
        {black, "30", "40"},      {blue, "34", "44"},           {green, "32", "42"},        {cyan, "36", "46"},
        {red, "31", "41"},        {magenta, "35", "45"},        {brown, "33", "43"},        {light_gray, "37", "47"},
        {dark_gray, "90", "100"}, {light_blue, "94", "104"},    {light_green, "92", "102"}, {light_cyan, "96", "106"},
        {light_red, "91", "101"}, {light_magenta, "95", "105"}, {yellow, "93", "103"},      {white, "97", "107"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "colour " << static_cast<int>(c.colour));
        // The text on blue, the background under white text: neither is the
        // terminal's own attribute for any colour.
        PtyRun run = with_console([&](Console& console) {
            console.write_cell({1, 1}, 't', colours(c.colour, blue));
            console.write_cell({2, 1}, 'o', 0x07);
            console.write_cell({3, 1}, 'b', colours(white, c.colour));
            console.set_cursor({4, 1});
            return 0;
        });
        EXPECT_EQ(run.exit_code, 0);
        const std::string expected =
            "\x1b[6n\x1b[" + std::string(c.text) + ";44mt\x1b[0mo\x1b[97;" + c.background + "mb\x1b[0m";
        EXPECT_EQ(run.output, expected);
    }
}

// From one attribute to another only the colour that changes is sent, the
// background alone too; the terminal's own attribute is its reset, and
// from it both colours are sent, as its own text colour need not be light
// gray nor its background black.
TEST(Tty, OnlyChangedColourIsSent)
{
    using namespace conrt;
    struct Case {
        const char* name;
        BYTE from, to;
        std::string sent;  // between the two cells
    };
    const Case cases[] = {
        {"the background alone", colours(yellow, blue), colours(yellow, red), "\x1b[41m"},
        {"the background alone to black", colours(yellow, blue), colours(yellow, black), "\x1b[40m"},
        {"the background alone from black", colours(yellow, black), colours(yellow, dark_gray), "\x1b[100m"},
        {"the background alone under light gray", colours(light_gray, blue), colours(light_gray, cyan), "\x1b[46m"},
        {"the background alone from white", colours(black, white), colours(black, light_gray), "\x1b[47m"},
        {"the text alone", colours(yellow, blue), colours(dark_gray, blue), "\x1b[90m"},
        {"the text alone on black", colours(green, black), colours(light_green, black), "\x1b[92m"},
        {"both", colours(yellow, blue), colours(white, red), "\x1b[97;41m"},
        {"back to the terminal's own", colours(light_gray, blue), 0x07, "\x1b[0m"},
        {"from the terminal's own, the background alone differing", 0x07, colours(light_gray, blue), "\x1b[37;44m"},
        {"the same", colours(white, red), colours(white, red), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyRun run = with_console([&](Console& console) {
            console.write_cell({1, 1}, 'a', c.from);
            console.write_cell({2, 1}, 'b', c.to);
            return 0;
        });
        EXPECT_EQ(run.exit_code, 0);
        const std::size_t a = run.output.find('a');
        ASSERT_NE(a, std::string::npos) << testing::PrintToString(run.output);
        EXPECT_EQ(run.output.substr(a + 1, run.output.find('b', a) - a - 1), c.sent)
            << testing::PrintToString(run.output);
    }
}

// key_within on a terminal waits its whole time when no key comes, also
// when the terminal sends something that is no key meanwhile, and ends the
// wait with a key that comes. A busy machine only makes a wait longer, so
// each wait is held to lasting at least its time, less the rounding of
// the clocks to milliseconds, and to nothing shorter.
TEST(Tty, KeyWithinWaitsItsTime)
{
    struct Case {
        const char* name;
        std::vector<Timed> typed;
        int milliseconds;  // the time asked for
        int key;           // the key that ends the wait, or -1 for none
    };
    const Case cases[] = {
        {"nothing typed", {}, 300, -1},
        {"an answer of the terminal's, no key, on the way", {{100, "\x1b[?1;2c"}}, 300, -1},
        {"a key on the way", {{100, "x"}}, 5000, 'x'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyRun run = with_console(
            [&](Console& console) {
                conrt::open_standard_streams();
                conrt::bind_screen(console);
                const auto start = std::chrono::steady_clock::now();
                const bool key = conrt::key_within(c.milliseconds);
                const auto waited = std::chrono::steady_clock::now() - start;
                if (key != (c.key >= 0)) return 1;
                if (key) return static_cast<unsigned char>(conrt::wait_key()) == c.key ? 0 : 2;
                return waited >= std::chrono::milliseconds(c.milliseconds - 5) ? 0 : 3;
            },
            c.typed);
        EXPECT_EQ(run.exit_code, 0) << "1: the wait's answer, 2: the key, 3: a wait too short";
    }
}

// A stop signal's handler may land between a failed call and the reading
// of its errno, and it keeps errno as it found it, though calls inside it
// fail. Here they do: the console runs in a session of its own, where its
// terminal is not its controlling terminal, so asking the terminal for its
// foreground fails, and the system discards the stop.
TEST(Tty, StopHandlerKeepsErrno)
{
    PtyRun run = run_on_pty(
        [] {
            pid_t child = fork();
            if (child == 0) {
                setsid();
                if (conrt::open_console() == nullptr) _exit(90);
                errno = EDOM;
                raise(SIGTSTP);
                const int after_stop = errno;
                conrt::close_console();
                _exit(after_stop == EDOM ? 0 : 1);
            }
            int status = 0;
            waitpid(child, &status, 0);
            return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
        },
        {}, "\x1b[1;1R");
    EXPECT_EQ(run.exit_code, 0);
}

}  // namespace
