// The characters a console shows for the control bytes: in a cell every
// one has a symbol; written as a stream, five of them act.

#include <gtest/gtest.h>

#include "code_page.hpp"

namespace {

using conrt::cell_character;
using conrt::stream_character;

constexpr char32_t symbols[32] = {
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
};

// Every control byte shows as a symbol, except those that act in a stream.
TEST(ControlBytes, SymbolsUnlessActing)
{
    for (unsigned b = 0; b < 32; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(cell_character(static_cast<unsigned char>(b)), symbols[b]);
        bool acts = b == 7 || b == 8 || b == 9 || b == 10 || b == 13;
        EXPECT_EQ(stream_character(static_cast<unsigned char>(b)), acts ? char32_t{b} : symbols[b]);
    }
    EXPECT_EQ(cell_character(127), U'⌂');
    EXPECT_EQ(stream_character(127), U'⌂');
    // Every other byte is its character of the code page either way.
    for (unsigned b : {32u, 65u, 126u, 0x9Fu, 0xFDu, 0xFFu}) {
        SCOPED_TRACE(b);
        EXPECT_EQ(cell_character(static_cast<unsigned char>(b)),
                  conrt::cp852_to_unicode(static_cast<unsigned char>(b)));
        EXPECT_EQ(stream_character(static_cast<unsigned char>(b)),
                  conrt::cp852_to_unicode(static_cast<unsigned char>(b)));
    }
}

}  // namespace
