// The line editor on the in-memory console: before every key it reads, the
// window shows exactly what its buffer holds (a model of the editor, kept
// here from the keys, says what that is), blanks after it where longer
// text stood, and the line it delivers is the model's.
//
// The input: the window's width (its high bit: first look whether a key is
// waiting), then one byte per key. The window is tall
// enough for the longest line, so it never scrolls.

#include <cstdlib>
#include <string>

#include <conrt/screen.hpp>

#include "memory_console.hpp"
#include "screen/screen_mode.hpp"
#include "streams.hpp"

namespace {

using conrt::KeyEvent;
using conrt::Position;
using conrt::Rect;

constexpr std::size_t max_line = 254;

KeyEvent key(unsigned char character, std::uint8_t scan_code, bool enhanced = false)
{
    KeyEvent e;
    e.character = character;
    e.scan_code = scan_code;
    e.enhanced = enhanced;
    return e;
}

enum class Edit { type, backspace, erase, home, left, right, end, none, enter };

struct Key {
    KeyEvent event;
    Edit edit;
};

// A byte of the input as a key: 0 ... 10 the editing keys, the others
// characters.
// Characters that act on the screen (bell, backspace, line feed, return)
// or in the editor are left to their own keys.
Key key_of(std::uint8_t b)
{
    switch (b) {
    case 0: return {key(8, 14), Edit::backspace};
    case 1: return {key(27, 1), Edit::erase};
    case 2: return {key(25, 21), Edit::erase};  // Ctrl-Y
    case 3: return {key(0, 71, true), Edit::home};
    case 4: return {key(0, 75, true), Edit::left};
    case 5: return {key(0, 77, true), Edit::right};
    case 6: return {key(0, 79, true), Edit::end};
    case 7: return {key(0, 72, true), Edit::none};  // Up
    case 8: return {key(26, 44), Edit::none};       // Ctrl-Z
    case 9: return {key(19, 31), Edit::backspace};  // Ctrl-S
    case 10: return {key('/', 53, true), Edit::type};  // the keypad's "/"
    default: break;
    }
    unsigned char c = b;
    switch (c) {
    // clang-format off
    case 0: case 7: case 8: case 10: case 13: case 19: case 25: case 26: case 27: c = 'x'; break;
    // clang-format on
    default: break;
    }
    return {key(c, 0), Edit::type};
}

class CheckedConsole final : public conrt::Console {
public:
    CheckedConsole(int width, int height) : screen_(width, height, Rect{1, 1, width, height}), width_(width) {}

    Rect window() const override { return screen_.window(); }
    std::uint16_t attribute() const override { return screen_.attribute(); }
    Position cursor() const override { return screen_.cursor(); }
    void set_cursor(Position p) override { screen_.set_cursor(p); }
    void write_cell(Position p, unsigned char c, std::uint16_t a) override { screen_.write_cell(p, c, a); }
    void blank(Position from, int count, std::uint16_t a) override { screen_.blank(from, count, a); }
    void scroll_up(Rect r, std::uint16_t a) override { screen_.scroll_up(r, a); }
    void flush() override {}
    // The line editor holds no output and follows no size.
    void hold_output(bool) override {}
    void follow_window_size() override {}
    void show_cursor(bool shown) override { screen_.show_cursor(shown); }
    void make_way_for_text() override { screen_.make_way_for_text(); }
    bool key_event_waiting(int) override { return !keys.empty(); }

    KeyEvent read_key() override
    {
        check_screen();
        if (keys.empty()) std::abort();  // the keys always end with Enter
        const Key k = keys.front();
        keys.erase(keys.begin());
        apply(k.edit, k.event);
        return k.event;
    }

    void check_screen()
    {
        if (screen_.scrolls != 0) std::abort();
        for (std::size_t i = 0; i < widest; ++i) {
            unsigned char shown = screen_.cell(place(i)).character;
            if (shown != (i < text.size() ? static_cast<unsigned char>(text[i]) : ' ')) std::abort();
        }
    }

    std::size_t width() const { return static_cast<std::size_t>(width_); }

    // The cell of the line's i-th character; the line starts at the top left.
    Position place(std::size_t i) const
    {
        return {1 + static_cast<int>(i % static_cast<std::size_t>(width_)),
                1 + static_cast<int>(i / static_cast<std::size_t>(width_))};
    }

    // The model of the editor.
    void apply(Edit edit, const KeyEvent& e)
    {
        switch (edit) {
        case Edit::type:
            if (pos < max_line) {
                if (pos < text.size()) text[pos] = static_cast<char>(e.character);
                else text.push_back(static_cast<char>(e.character));
                ++pos;
            }
            break;
        case Edit::backspace:
            if (pos == text.size() && pos > 0) text.erase(--pos);
            break;
        case Edit::erase:
            text.clear();
            pos = 0;
            break;
        case Edit::home: pos = 0; break;
        case Edit::left:
            if (pos > 0) --pos;
            break;
        case Edit::right:
            if (pos < text.size()) ++pos;
            break;
        case Edit::end: pos = text.size(); break;
        case Edit::none:
        case Edit::enter: break;
        }
        widest = std::max(widest, text.size());
    }

    std::vector<Key> keys;
    std::string text;
    std::size_t pos = 0;
    std::size_t widest = 0;

private:
    testing_support::MemoryConsole screen_;
    int width_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const int width = 4 + data[0] % 77;
    CheckedConsole console(width, static_cast<int>(max_line) / width + 3);
    for (std::size_t i = 1; i < size && i < 2000; ++i) console.keys.push_back(key_of(data[i]));
    console.keys.push_back({key(13, 28), Edit::enter});

    conrt::open_standard_streams();
    conrt::bind_screen(console);
    // A look for a waiting key takes the first key off the console ahead of
    // the editor, which must still get it.
    if (data[0] >= 128) conrt::key_waiting();
    std::string line = conrt::read_text_line_from(conrt::input_stream);
    if (line != console.text || !console.keys.empty()) std::abort();
    console.check_screen();
    return 0;
}
