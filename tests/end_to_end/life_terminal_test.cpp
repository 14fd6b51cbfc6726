// life on a real terminal: run in tmux, each test with a server of its own,
// typed at with send-keys and read back with capture-pane, its colours with
// capture-pane -e and the cursor's visibility from tmux's cursor_flag; and
// the bytes it sends, read from a pseudo-terminal; and the pace of its run.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "environment.hpp"
#include "pty.hpp"
#include "run_program.hpp"
#include "tmux_session.hpp"

namespace {

using testing_support::TmuxSession;

const std::string cell = "█";

// The shell writes "konec" after life, in whatever colours life left. life
// is seeded with 0, so its random boards are those of every run.
class LifeTerminal : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.emplace(TmuxSession::shell_word(LIFE_PATH) + " 0; rc=$?; printf konec; (exit $rc)", dir.path());
        wait_for([&] { return row(24).ends_with(" generace 0"); }, "the status row");
    }

    void TearDown() override { t.reset(); }

    void keys(const std::vector<std::string>& names) { t->press(names); }
    std::string row(int r) { return t->row(r); }
    std::string cursor() { return t->cursor(); }
    std::string value(const std::string& format)
    {
        std::string v = t->tmux({"display", "-p", "-t", "0", format});
        return v.erase(v.find_last_not_of('\n') + 1);
    }
    bool cursor_shown() { return value("#{cursor_flag}") == "1"; }
    // A row with its colours as tmux gives them: SGR sequences before the
    // cells they colour.
    std::string coloured_row(int r)
    {
        std::string all =
            t->tmux({"capture-pane", "-e", "-p", "-t", "0", "-S", std::to_string(r), "-E", std::to_string(r)});
        return all.erase(all.find_last_not_of('\n') + 1);
    }
    // The generation the status row shows, or -1.
    int generation()
    {
        const std::string status = row(24);
        const std::size_t at = status.rfind("generace ");
        return at == std::string::npos ? -1 : std::atoi(status.c_str() + at + 9);
    }
    int cells_alive()
    {
        int n = 0;
        for (const std::string& r : t->screen()) {
            for (std::size_t at = r.find(cell); at != std::string::npos; at = r.find(cell, at + 1)) ++n;
        }
        return n;
    }

    void wait_for(const std::function<bool()>& done, const std::string& what) { t->wait_for(done, what); }

    // After the end: the terminal's mode, colours and cursor as before. The
    // shell's text starts a row below the board and its status row, in the
    // terminal's own colours.
    void expect_terminal_given_back()
    {
        EXPECT_TRUE(t->terminal_restored());
        int r = -1;
        wait_for(
            [&] {
                std::vector<std::string> rows = t->screen();
                auto at =
                    std::find_if(rows.begin(), rows.end(), [](const std::string& s) { return s.starts_with("konec"); });
                r = at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
                return r >= 0;
            },
            "the shell's text");
        std::vector<std::string> rows = t->screen();
        auto status =
            std::find_if(rows.begin(), rows.end(), [](const std::string& s) { return s.starts_with("n=krok"); });
        EXPECT_LT(status - rows.begin(), r) << t->last_screen();
        // wine's console draws the Windows console's cells on the terminal
        // with colour sequences of its own and may leave the terminal in the
        // colours of the last cell it drew; the runtime gives cells their
        // attributes and never changes the Windows console's own.
        if (!testing_support::under_wine && r >= 0) {
            EXPECT_TRUE(coloured_row(r).starts_with("konec")) << coloured_row(r);
        }
        EXPECT_TRUE(cursor_shown());
    }

    testing_support::TempDir dir;
    std::optional<TmuxSession> t;
};

TEST_F(LifeTerminal, TheKeys)
{
    // The glider of the start, the cursor on the top left cell.
    EXPECT_EQ(row(1), "  " + cell);
    EXPECT_EQ(row(2), "   " + cell);
    EXPECT_EQ(row(3), " " + cell + cell + cell);
    EXPECT_EQ(row(24), "n=krok r=běh v=vymaž z=náhoda g=kluzák u=ulož o=otevři q=konec  generace 0");
    EXPECT_EQ(cursor(), "0,0\n");
    EXPECT_TRUE(cursor_shown());

    keys({"n"});
    wait_for([&] { return row(24).ends_with(" generace 1"); }, "generation 1");
    EXPECT_EQ(row(1), "");
    EXPECT_EQ(row(2), " " + cell + " " + cell);
    EXPECT_EQ(row(3), "  " + cell + cell);
    EXPECT_EQ(row(4), "  " + cell);
    // Born in this generation light green, older green.
    EXPECT_NE(coloured_row(2).find("\x1b[92m"), std::string::npos) << coloured_row(2);
    EXPECT_NE(coloured_row(2).find("\x1b[32m"), std::string::npos) << coloured_row(2);

    // Each wait is for the last thing a key draws: the generation, then the
    // cursor, which a slow console shows some time after the first cells.
    keys({"Right", "Right", "Down", "Space"});
    wait_for([&] { return row(1) == "  " + cell && cursor() == "2,1\n"; }, "the cell under the cursor alive");
    keys({"v"});
    wait_for([&] { return cells_alive() == 0 && row(24).ends_with(" generace 0"); }, "the board cleared");
    keys({"g"});
    wait_for([&] { return row(3) == "  " + cell + cell + cell; }, "a glider at the cursor");
    EXPECT_EQ(row(1), "   " + cell);

    // Running, the cursor hidden; a key while it runs is taken at once.
    keys({"r"});
    wait_for([&] { return !cursor_shown() && !row(24).ends_with(" generace 0"); }, "the generations running");
    keys({"Up"});
    keys({"r"});
    wait_for([&] { return cursor_shown() && cursor() == "2,0\n"; }, "the pause, the cursor moved up");
    keys({"z"});
    wait_for([&] { return cells_alive() > 200 && row(24).ends_with(" generace 0"); }, "a random board");

    keys({"q"});
    EXPECT_EQ(t->exit_code(), 0);
    // The status row goes up by one for the shell's row.
    EXPECT_TRUE(row(23).ends_with(" generace 0"));
    EXPECT_EQ(row(24), "konec");
    expect_terminal_given_back();
}

// u saves the board into the file whose name is typed on the status row,
// o loads one, the name typed last standing there to be edited; a missing
// file and a refused write are told on the status row and the game goes
// on; Esc gives the typing up.
TEST_F(LifeTerminal, SaveAndLoad)
{
    const std::string keys_row = "n=krok r=běh v=vymaž z=náhoda g=kluzák u=ulož o=otevři q=konec  generace ";
    const std::vector<std::string> glider = {"", "  " + cell, "   " + cell, " " + cell + cell + cell};
    auto board_is = [&](const std::vector<std::string>& rows) {
        for (int r = 0; r < 24; ++r) {
            if (row(r) != (r < static_cast<int>(rows.size()) ? rows[r] : "")) return false;
        }
        return true;
    };
    keys({"u"});
    wait_for([&] { return row(24) == "ulož do souboru:" && cursor() == "17,24\n"; }, "the prompt to save");
    t->type("glider.cells");
    keys({"Enter"});
    wait_for([&] { return row(24) == "uloženo: glider.cells  generace 0"; }, "the board saved");
    EXPECT_EQ(testing_support::read_file(dir.path() + "/glider.cells"),
              "!life, generace 0\r\n\r\n..O\r\n...O\r\n.OOO\r\n");

    // The message goes with the next key.
    keys({"n"});
    wait_for([&] { return row(24) == keys_row + "1"; }, "generation 1, the keys again");
    keys({"o"});
    wait_for([&] { return row(24) == "otevři soubor: glider.cells"; }, "the prompt to load, with the last name");
    keys({"Enter"});
    wait_for([&] { return row(24) == "otevřeno: glider.cells  generace 0" && board_is(glider); }, "the pattern loaded");

    // A missing file: its name erased back to "glider", the rest typed anew.
    keys({"o", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace"});
    wait_for([&] { return row(24) == "otevři soubor: glider"; }, "the name erased back");
    t->type("_2.cells");
    keys({"Enter"});
    wait_for([&] { return row(24) == "glider_2.cells: soubor nenalezen  generace 0"; }, "the missing file's message");
    EXPECT_TRUE(board_is(glider));
    std::filesystem::create_directory(dir.path() + "/folder");
    keys({"u", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace",
          "BSpace", "BSpace", "BSpace", "BSpace"});
    wait_for([&] { return row(24) == "ulož do souboru:"; }, "the name erased");
    t->type("folder");
    keys({"Enter"});
    wait_for([&] { return row(24) == "folder: přístup odepřen  generace 0"; }, "the refused write's message");

    // The game goes on: a generation, and a run that goes on after a name
    // given up with Esc.
    keys({"n"});
    wait_for([&] { return row(24) == keys_row + "1"; }, "generation 1");
    keys({"r"});
    wait_for([&] { return generation() >= 2; }, "the generations running");
    keys({"u"});
    wait_for([&] { return row(24) == "ulož do souboru: folder" && cursor_shown(); }, "the prompt while it runs");
    t->type("x");
    keys({"Escape"});
    wait_for([&] { return row(24).starts_with(keys_row) && !cursor_shown(); }, "the keys again, the cursor hidden");
    const int shown = generation();
    wait_for([&] { return generation() > shown; }, "the run going on");
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/folderx"));
    keys({"q"});
    EXPECT_EQ(t->exit_code(), 0);
}

// A generation every 100 ms: from the moment r is typed, no more
// generations than the time passed allows. A busy machine only shows fewer
// of them, so the bound holds whatever the load, and the run is waited for
// without a limit of its own, to its tenth generation.
TEST_F(LifeTerminal, TenGenerationsASecond)
{
    const auto typed = std::chrono::steady_clock::now();
    keys({"r"});
    int shown = 0;
    wait_for([&] { return (shown = generation()) >= 10; }, "ten generations run");
    const auto passed = std::chrono::steady_clock::now() - typed;
    EXPECT_LE(shown, passed / std::chrono::milliseconds(100) + 1)
        << "in " << std::chrono::duration_cast<std::chrono::milliseconds>(passed).count() << " ms";
    keys({"q"});
    EXPECT_EQ(t->exit_code(), 0);
}

// Ctrl-C while it runs gives the terminal back.
TEST_F(LifeTerminal, CtrlCGivesItBack)
{
    keys({"z", "r"});
    wait_for([&] { return !cursor_shown() && !row(24).ends_with(" generace 0"); }, "the generations running");
    keys({"C-c"});
    EXPECT_EQ(t->exit_code(), testing_support::ctrl_c_exit_code);
    expect_terminal_given_back();
}

// The board follows the terminal's size: shrunk, the status row is the new
// bottom row and the glider stays; grown, the board fills the window again.
TEST_F(LifeTerminal, BoardFollowsTheSize)
{
    // Seen under wine: its console keeps the window it started with when
    // the terminal beneath it changes size, so the program is never told.
    if (testing_support::under_wine) GTEST_SKIP() << "wine's console does not follow the terminal's size";
    t->tmux({"resize-window", "-t", "0", "-x", "50", "-y", "15"});
    wait_for([&] { return row(14) == "generace 0"; }, "the status row at 50 x 15");
    EXPECT_EQ(row(1), "  " + cell);
    EXPECT_EQ(row(3), " " + cell + cell + cell);
    for (int r = 4; r < 14; ++r) EXPECT_EQ(row(r), "") << r;
    t->tmux({"resize-window", "-t", "0", "-x", "80", "-y", "25"});
    wait_for([&] { return row(24).ends_with(" generace 0"); }, "the status row at 80 x 25");
    keys({"n"});
    wait_for([&] { return row(24).ends_with(" generace 1"); }, "generation 1");
    EXPECT_EQ(row(14), "");
    keys({"q"});
    EXPECT_EQ(t->exit_code(), 0);
}

// A signal other than Ctrl-C's ends a Windows program under wine without
// any of its code running, so this one is the terminal console's alone.
TEST_F(LifeTerminal, SigtermGivesItBack)
{
    SKIP_WITHOUT_POSIX_SIGNALS();
    keys({"z", "r"});
    wait_for([&] { return !cursor_shown() && !row(24).ends_with(" generace 0"); }, "the generations running");
    kill(t->program_pid(), SIGTERM);
    EXPECT_EQ(t->exit_code(), 128 + SIGTERM);
    expect_terminal_given_back();
}

#ifndef CONRT_UNDER_WINE
// life run by an interactive shell with job control and stopped while its
// generations run: the shell has the terminal in its own colours with the
// cursor shown; brought back with fg, life draws its window again in its
// colours, hides the cursor again and runs on.
TEST(LifeJobs, StoppedAndContinued)
{
    testing_support::TempDir dir;
    TmuxSession t("PS1='$ ' sh -i", dir.path());
    auto value = [&](const std::string& format) {
        std::string v = t.tmux({"display", "-p", "-t", "0", format});
        return v.erase(v.find_last_not_of('\n') + 1);
    };
    auto coloured_screen = [&] { return t.tmux({"capture-pane", "-e", "-p", "-t", "0"}); };
    t.wait_for([&] { return t.row(0) == "$"; }, "the shell's prompt");
    t.type(TmuxSession::shell_word(LIFE_PATH));
    t.press({"Enter"});
    t.wait_for([&] { return t.row(24).ends_with(" generace 0"); }, "the status row");
    t.press({"z", "r"});
    t.wait_for([&] { return value("#{cursor_flag}") == "0" && !t.row(24).ends_with(" generace 0"); },
               "the generations running");
    // life, the child of the interactive shell.
    const std::string shell = std::to_string(t.program_pid());
    const pid_t life =
        static_cast<pid_t>(std::stol(testing_support::read_file("/proc/" + shell + "/task/" + shell + "/children")));
    kill(life, SIGTSTP);
    t.wait_for([&] { return t.screen_text().find("Stopped") != std::string::npos; }, "the stop");
    EXPECT_EQ(value("#{cursor_flag}"), "1");
    t.type("printf konec");
    t.press({"Enter"});
    t.wait_for([&] { return t.screen_text().find("\nkonec$") != std::string::npos; }, "the shell's text");
    EXPECT_NE(coloured_screen().find("\nkonec$"), std::string::npos) << coloured_screen();
    t.type("fg");
    t.press({"Enter"});
    t.wait_for([&] { return t.row(24).find("n=krok") == 0 && value("#{cursor_flag}") == "0"; },
               "the window drawn again");
    EXPECT_NE(coloured_screen().find("\x1b[92m"), std::string::npos);
    EXPECT_NE(coloured_screen().find("\x1b[32m"), std::string::npos);
    const std::string shown = t.row(24);
    t.wait_for([&] { return t.row(24) != shown; }, "the next generation");
    t.press({"q"});
    t.wait_for([&] { return value("#{cursor_flag}") == "1" && t.row(24) == "$"; }, "the shell's prompt after life");
}
#endif

// The cells of a generation that changed, each colour sent only where it
// changes and only the part that changes, no move to the cell right of the
// one just written; the cursor hidden and shown; the terminal's own colours
// before the row the end leaves for the shell.
TEST(LifePty, TheBytesOfAGeneration)
{
    SKIP_WITHOUT_THE_TERMINAL_CONSOLE();
    const std::string generation_1 = "\x1b[25;74H\x1b[93;44m1";
    testing_support::PtyRun run =
        testing_support::run_on_pty({LIFE_PATH, "0"}, {{"q=konec", "n"}, {generation_1, "rrq"}});
    EXPECT_EQ(run.exit_code, 0);
    const std::string block = "\xE2\x96\x88";
    const std::string frame = "\x1b[2;3H\x1b[0m \x1b[3;2H\x1b[92;40m" + block + "\x1b[3;4H\x1b[32m" + block +
                              "\x1b[4;2H\x1b[0m \x1b[32;40m" + block + block + "\x1b[5;3H\x1b[92m" + block +
                              generation_1 + "\x1b[1;1H";
    std::size_t at = run.output.find("\x1b[2;3H\x1b[0m ");
    ASSERT_NE(at, std::string::npos) << run.output;
    EXPECT_EQ(run.output.substr(at), frame + "\x1b[?25l\x1b[?25h\x1b[25;1H\x1b[0m\n");
}

}  // namespace
