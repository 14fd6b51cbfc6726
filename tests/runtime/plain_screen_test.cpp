// Screen mode's operations in plain mode, where no console is bound: none
// of them writes a byte, and no key is ever waiting.

#include <gtest/gtest.h>

#include <conrt/conrt.hpp>

#include "streams.hpp"

using namespace conrt;

// The screen operations write nothing, and no key is waiting.
TEST(PlainMode, ScreenCallsDoNothing)
{
    open_standard_streams();
    EXPECT_FALSE(screen_mode_on());
    EXPECT_EQ(window_width(), 80);
    EXPECT_EQ(window_height(), 25);
    clear_screen();
    move_cursor(5, 6);
    EXPECT_EQ(cursor_column(), 1);
    EXPECT_EQ(cursor_row(), 1);
    EXPECT_EQ(text_attribute(), 0x07);
    set_text_attribute(colours(yellow, blue));
    EXPECT_EQ(text_attribute(), colours(yellow, blue));
    hide_cursor();
    show_cursor();
    follow_window_size();
    {
        Frame frame;
        write_cell(1, 1, 'x');
        write_cell(80, 25, 'x');
    }
    EXPECT_EQ(window_width(), 80);
    EXPECT_EQ(output_stream.end, 0u);
    EXPECT_FALSE(key_waiting());
    // Returns at once: a wait of its own would outlast the test's time limit.
    EXPECT_FALSE(key_within(2'000'000'000));
    EXPECT_EQ(wait_key(), 0);
    EXPECT_EQ(output_stream.end, 0u);
}
