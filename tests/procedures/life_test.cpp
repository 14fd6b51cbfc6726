// life on the in-memory console: its generations against a Game of Life of
// the test's own, and the screen against its board, cell by cell, with the
// generation in the status row, written over the number shown before; its
// pattern files on real files in a temporary directory.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <conrt/conrt.hpp>

#include "life.hpp"
#include "memory_console.hpp"
#include "screen/screen_mode.hpp"
#include "streams.hpp"
#include "test_files.hpp"

using namespace conrt;
using testing_support::MemoryConsole;

namespace {

// The rule on a torus of width x height, kept apart from life's own code.
struct Model {
    int width, height;
    std::vector<std::vector<bool>> alive;

    bool at(int r, int c) const { return alive[(r + height) % height][(c + width) % width]; }

    void step()
    {
        std::vector<std::vector<bool>> next = alive;
        for (int r = 0; r < height; ++r) {
            for (int c = 0; c < width; ++c) {
                int n = 0;
                for (int dr = -1; dr <= 1; ++dr) {
                    for (int dc = -1; dc <= 1; ++dc) n += (dr != 0 || dc != 0) && at(r + dr, c + dc);
                }
                next[r][c] = n == 3 || (n == 2 && alive[r][c]);
            }
        }
        alive = next;
    }
};

Model board_model()
{
    Model m{life::SIRKA, life::VYSKA, {}};
    m.alive.assign(life::VYSKA, std::vector<bool>(life::SIRKA));
    for (int r = 0; r < m.height; ++r) {
        for (int c = 0; c < m.width; ++c) m.alive[r][c] = life::POLE[r + 1][c + 1] != life::MRTVA;
    }
    return m;
}

// An 80 x 9 window: a board of 80 x 8 and the status row with the keys.
class Life : public ::testing::Test {
protected:
    static constexpr int width = 80, height = 9;

    void SetUp() override
    {
        open_standard_streams();
        bind_screen(console);
        life::ROZMER();
    }

    void draw_all()
    {
        clear_screen();
        life::KRESLI(true);
    }

    // The board and the screen both show `now`; a living cell that was dead
    // in `before` is a new one.
    void expect_shown(const Model& now, const Model& before)
    {
        for (int r = 0; r < now.height; ++r) {
            for (int c = 0; c < now.width; ++c) {
                SCOPED_TRACE(testing::Message() << "row " << r + 1 << ", column " << c + 1);
                bool alive = now.alive[r][c];
                life::BUNKA expected = !alive ? life::MRTVA : before.alive[r][c] ? life::STARA : life::NOVA;
                ASSERT_EQ(life::POLE[r + 1][c + 1], expected);
                const testing_support::Cell& cell = console.cell({c + 1, r + 1});
                ASSERT_EQ(cell.character, alive ? 0xDB : ' ');
                BYTE colour = !alive                   ? colours(light_gray, black)
                              : expected == life::NOVA ? colours(light_green, black)
                                                       : colours(green, black);
                ASSERT_EQ(cell.attribute, colour);
            }
        }
        EXPECT_EQ(console.window_row(height), status + std::to_string(life::GENERACE));
    }

    MemoryConsole console{width, height, Rect{1, 1, width, height}};
    const std::string status =
        std::string("n=krok r=běh v=vymaž z=náhoda g=kluzák u=ulož o=otevři q=konec  generace "_cp852);
};

// A random board follows the rule on the torus, and the screen shows each
// generation.
TEST_F(Life, RandomBoardFollowsTheRule)
{
    life::NAHODNE();
    Model model = board_model();
    Model before = model;  // every cell of a random board is a new one
    for (auto& row : before.alive) row.assign(row.size(), false);
    draw_all();
    expect_shown(model, before);
    for (int g = 1; g <= 60; ++g) {
        SCOPED_TRACE(testing::Message() << "generation " << g);
        life::KROK();
        life::KRESLI(false);
        before = model;
        model.step();
        expect_shown(model, before);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(console.scrolls, 0);
}

// A glider across the corner flies down and right, one cell in four
// generations.
TEST_F(Life, GliderCrossesTheCorner)
{
    life::KLUZAK(life::VYSKA - 1, life::SIRKA);
    Model start = board_model();
    EXPECT_EQ(std::count(start.alive[life::VYSKA - 2].begin(), start.alive[life::VYSKA - 2].end(), true), 1);
    EXPECT_TRUE(start.at(life::VYSKA - 2, 0));
    EXPECT_TRUE(start.at(life::VYSKA - 1, 1));
    for (int c : {-1, 0, 1}) EXPECT_TRUE(start.at(0, c)) << c;
    for (int g = 0; g < 4; ++g) life::KROK();
    Model moved = board_model();
    for (int r = 0; r < start.height; ++r) {
        for (int c = 0; c < start.width; ++c) EXPECT_EQ(moved.at(r + 1, c + 1), start.at(r, c)) << r << "," << c;
    }
    EXPECT_EQ(life::GENERACE, 4);
}

// Clearing the board and toggling a cell redraw only what changed.
TEST_F(Life, ClearAndToggleRedrawChanges)
{
    life::NAHODNE();
    for (int g = 0; g < 12; ++g) life::KROK();
    draw_all();
    life::VYMAZ();
    life::PREPNI(3, 5);
    life::PREPNI(3, 6);
    life::PREPNI(3, 6);
    Model model = board_model();
    Model before = model;
    for (auto& row : before.alive) row.assign(row.size(), false);
    life::KRESLI(false);
    // The blank after the digit takes the 2 of 12 off the screen.
    expect_shown(model, before);
    EXPECT_EQ(life::GENERACE, 0);
    EXPECT_EQ(std::count(model.alive[2].begin(), model.alive[2].end(), true), 1);
    EXPECT_TRUE(model.alive[2][4]);
}

// The generation's number is written over the one shown before, with
// blanks over the digits a longer one had: after a clear the board starts
// at 0 again, and its next generations are shorter numbers.
TEST_F(Life, NoStaleGenerationDigits)
{
    struct Case {
        int shown, now;
    };
    const Case cases[] = {{10, 0},  {10, 1},   {12, 3},   {99, 0}, {100, 1},
                          {100, 7}, {100, 99}, {1000, 1}, {9, 10}, {1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shown << " -> " << c.now);
        life::GENERACE = 0;
        draw_all();
        life::GENERACE = c.shown;
        life::KRESLI(false);
        ASSERT_EQ(console.window_row(height), status + std::to_string(c.shown));
        life::GENERACE = c.now;
        life::KRESLI(false);
        EXPECT_EQ(console.window_row(height), status + std::to_string(c.now));
    }
}

}  // namespace

namespace {

// The status row fills the window's bottom row, its last cell too, in its
// own colours, and nothing scrolls: the board's top row stays.
TEST_F(Life, StatusRowFillsWithoutScroll)
{
    // A blinker on the top row, standing across it after a generation.
    for (int column : {5, 6, 7}) life::PREPNI(1, column);
    draw_all();
    life::KROK();
    life::KRESLI(false);
    EXPECT_EQ(console.scrolls, 0);
    EXPECT_EQ(console.cell({6, 1}).character, 0xDB);
    EXPECT_EQ(console.cell({6, 2}).character, 0xDB);
    EXPECT_EQ(console.window_row(height), status + "1");
    for (int column : {1, width / 2, width}) {
        EXPECT_EQ(console.cell({column, height}).attribute, colours(light_gray, blue)) << column;
    }
    EXPECT_EQ(console.cell({width, height}).character, ' ');
}

// A change of the window's size: the board becomes the new window less its
// status row, the cells outside it are dropped, those inside stay, and the
// whole picture is drawn at the new size.
TEST_F(Life, TheBoardBecomesTheNewWindow)
{
    follow_window_size();
    life::KLUZAK(2, 2);
    life::PREPNI(8, 80);
    draw_all();
    console.change_window({1, 1, 40, 5});
    EXPECT_EQ(wait_key(), 0);
    EXPECT_EQ(wait_key(), window_size_changed);
    life::NOVE_OKNO();
    EXPECT_EQ(life::SIRKA, 40);
    EXPECT_EQ(life::VYSKA, 4);
    clear_screen();
    life::KRESLI(true);
    EXPECT_EQ(life::POLE[8][80], life::MRTVA);
    EXPECT_EQ(life::POLE[2][3], life::NOVA);
    EXPECT_EQ(console.scrolls, 0);
    EXPECT_EQ(console.window_row(5), "generace 0");
    EXPECT_EQ(console.cell({40, 5}).attribute, colours(light_gray, blue));
    EXPECT_EQ(console.window_row(2).substr(0, 3), std::string("  \xDB"));
    // Back to the whole buffer: the dropped cell stays dead.
    console.change_window({1, 1, width, height});
    wait_key();
    wait_key();
    life::NOVE_OKNO();
    EXPECT_EQ(life::SIRKA, width);
    EXPECT_EQ(life::POLE[8][80], life::MRTVA);
}

}  // namespace

namespace {

// The board's rows as text, "O" a living cell and "." a dead one, each
// without the dead cells after its last living one.
std::vector<std::string> board_rows()
{
    std::vector<std::string> rows;
    for (int r = 1; r <= life::VYSKA; ++r) {
        std::string row;
        for (int c = 1; c <= life::SIRKA; ++c) row += life::POLE[r][c] == life::MRTVA ? '.' : 'O';
        rows.push_back(row.erase(row.find_last_not_of('.') + 1));
    }
    return rows;
}

class LifeFiles : public Life {
protected:
    std::string path(const std::string& name) const { return dir.path() + "/" + name; }
    testing_support::TempDir dir;
};

// A board saved and loaded again is the same board, at generation 0, its
// cells new ones; the file is the pattern alone, in the rows down to the
// last with a living cell, each up to its last living cell, after a
// comment, with CR LF line ends.
TEST_F(LifeFiles, SavedAndLoadedIsSame)
{
    life::NAHODNE();
    for (int g = 0; g < 5; ++g) life::KROK();
    // The last rows dead, so the file has fewer rows than the board.
    for (int c = 1; c <= life::SIRKA; ++c) life::POLE[life::VYSKA][c] = life::POLE[life::VYSKA - 1][c] = life::MRTVA;
    const std::vector<std::string> saved = board_rows();
    ASSERT_EQ(life::ULOZ(path("board.cells")), 0);
    std::string expected = "!life, generace 5\r\n";
    for (int r = 0; r < life::VYSKA - 2; ++r) expected += saved[r] + "\r\n";
    EXPECT_EQ(testing_support::read_file(path("board.cells")), expected);

    life::VYMAZ();
    life::KLUZAK(1, 1);
    life::KROK();
    ASSERT_EQ(life::NACTI(path("board.cells")), 0);
    EXPECT_EQ(board_rows(), saved);
    EXPECT_EQ(life::GENERACE, 0);
    for (int r = 1; r <= life::VYSKA; ++r) {
        for (int c = 1; c <= life::SIRKA; ++c) ASSERT_NE(life::POLE[r][c], life::STARA) << r << "," << c;
    }

    // An empty board is the comment alone.
    life::VYMAZ();
    ASSERT_EQ(life::ULOZ(path("empty.cells")), 0);
    EXPECT_EQ(testing_support::read_file(path("empty.cells")), "!life, generace 0\r\n");
}

// Files as others write them: comments anywhere, short and empty lines, LF
// or CR line ends, a pattern larger than the 80 x 8 board cut at its right
// and bottom; and what is no pattern, refused with the board left as it
// was.
TEST_F(LifeFiles, OthersPatternFiles)
{
    const std::string wide = "O" + std::string(80, '.') + "O";
    std::string tall;
    for (int r = 1; r <= 12; ++r) tall += std::string(static_cast<std::size_t>(r), '.') + "O\n";
    struct Case {
        std::string what, file;
        WORD code;
        std::vector<std::string> rows;  // the first rows; the rest are dead
    };
    const Case cases[] = {
        {"comments", "!Name: blinker\r\n!\r\n.O\r\n!between\r\n.O\r\n.O\r\n", 0, {".O", ".O", ".O"}},
        {"short and empty lines", "O\n\n..O\n", 0, {"O", "", "..O"}},
        {"CR line ends, no end on the last", "OO\r.O\r!c\rO", 0, {"OO", ".O", "O"}},
        {"an empty file", "", 0, {}},
        {"comments alone", "!a\r\n!b\r\n", 0, {}},
        {"wider than the board", wide + "\r\nO", 0, {"O", "O"}},
        {"taller than the board",
         tall,
         0,
         {".O", "..O", "...O", "....O", ".....O", "......O", ".......O", "........O"}},
        {"another character", "O.O\r\n.*.\r\n", life::NENI_VZOR, {}},
        {"blanks", "O O\r\n", life::NENI_VZOR, {}},
        {"a cell after the board's width", std::string(80, '.') + "x", life::NENI_VZOR, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::write_file(path("p.cells"), c.file);
        life::VYMAZ();
        life::KLUZAK(4, 4);
        for (int g = 0; g < 3; ++g) life::KROK();
        const std::vector<std::string> before = board_rows();
        EXPECT_EQ(life::NACTI(path("p.cells")), c.code);
        std::vector<std::string> expected = c.rows;
        expected.resize(static_cast<std::size_t>(life::VYSKA));
        if (c.code == 0) {
            EXPECT_EQ(board_rows(), expected);
            EXPECT_EQ(life::GENERACE, 0);
        } else {
            EXPECT_EQ(board_rows(), before);
            EXPECT_EQ(life::GENERACE, 3);
        }
    }
}

// A file that is not there, or that cannot be written, gives the failure's
// code back and leaves the board, and the program, going on; the next file
// works again.
TEST_F(LifeFiles, FailuresToldNotStopped)
{
    life::KLUZAK(2, 2);
    const std::vector<std::string> board = board_rows();
    std::filesystem::create_directory(path("folder"));
    struct Case {
        std::string what;
        WORD code;
        bool load;
        std::string name;
    };
    const Case cases[] = {
        {"a missing file", file_not_found, true, "missing.cells"},
        {"a missing folder", path_not_found, true, "nowhere/p.cells"},
        {"a write into a missing folder", path_not_found, false, "nowhere/p.cells"},
        {"a write onto a folder", access_denied, false, "folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.load ? life::NACTI(path(c.name)) : life::ULOZ(path(c.name)), c.code);
        EXPECT_EQ(board_rows(), board);
        EXPECT_EQ(take_failure(), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(path("missing.cells")));
    EXPECT_EQ(life::ULOZ(path("p.cells")), 0);
    EXPECT_EQ(life::NACTI(path("p.cells")), 0);
    EXPECT_EQ(board_rows(), board);
}

// A message stands in the status row in place of the keys, the generation
// after it, until it is taken away; the row being typed shows its prompt
// and text with the cursor after it, and the next drawing the status row
// as it was.
TEST_F(Life, StatusRowMessageAndName)
{
    draw_all();
    life::GENERACE = 12;
    life::ZPRAVA("p.cells: soubor nenalezen"_cp852);
    life::KRESLI(false);
    EXPECT_EQ(console.window_row(height), std::string("p.cells: soubor nenalezen  generace 12"_cp852));
    // A message longer than the room keeps its start, and the generation.
    life::ZPRAVA(std::string(100, 'x'));
    life::KRESLI(false);
    EXPECT_EQ(console.window_row(height), std::string(63, 'x') + "  generace 12");
    life::ZPRAVA("");
    life::KRESLI(false);
    EXPECT_EQ(console.window_row(height), status + "12");

    life::RADEK_VSTUPU("otevři soubor: "_cp852, "vzor");
    EXPECT_EQ(console.window_row(height), std::string("otevři soubor: vzor"_cp852));
    EXPECT_EQ(cursor_column(), 20);
    EXPECT_EQ(cursor_row(), height);
    EXPECT_EQ(console.cell({width, height}).attribute, colours(light_gray, blue));
    life::KRESLI(false);
    EXPECT_EQ(console.window_row(height), status + "12");
    EXPECT_EQ(console.scrolls, 0);
}

}  // namespace
