// Conway's Game of Life on a torus that fills the window: a board of cells
// in the code page's block characters, newly born ones in light green, older
// ones in green, and the generation in the status row below. The keys:
//   n          the next generation (and a pause when the board runs)
//   r          runs the generations one after another, or pauses them
//   arrows     move the cursor over the board
//   space      brings the cell under the cursor to life, or kills it
//   v          clears the board, z fills it at random, g puts a glider at
//              the cursor
//   u, o       save the board into a pattern file, or load one, by the
//              name typed on the status row (Enter takes it, Esc gives up)
//   q          ends the program
// The board follows the window's size: a change draws it anew at the new
// size, the cells outside it dropped.
// The random boards differ from run to run; `life SEED`, a number from 0
// to 4294967295, draws those of that seed (0: those of a generator no one
// seeded), so that a test or a picture can have them again.
// In plain mode each line gives a key by its first character (an empty
// line, or the end of input, ends the program as q does), u and o the file
// name with the rest of the line, and the board is written as text after
// each key that changes it, so a pipe shows the rule at work:
//   printf 'n\nn\nq\n' | ./build/life/life

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "life.hpp"

using namespace conrt;
using namespace life;

const LONGINT PRODLEVA = 100;  // milliseconds between generations that run

LONGINT KR, KS;       // the row and column of the cell under the cursor
BOOLEAN BEZI;         // the generations run
std::string ZBYTEK;   // in plain mode, the rest of the key's line
std::string SOUBOR;   // the name of the pattern file typed last

// The board as the screen shows it, the cursor on its cell, or as text.
// A generation goes to the screen as one frame: PRO_VSECHNY, on a cleared
// screen.
void UKAZ(BOOLEAN PRO_VSECHNY = false)
{
    if (screen_mode_on()) {
        Frame SNIMEK;
        if (PRO_VSECHNY) clear_screen();
        KRESLI(PRO_VSECHNY);
        move_cursor(KS, KR);
    } else {
        VYPIS();
    }
}

// The window's size changed: the board becomes the new window, the cursor
// stays on the board, and everything is drawn anew.
void NOVE_ROZMERY()
{
    NOVE_OKNO();
    if (KR > VYSKA) KR = VYSKA;
    if (KS > SIRKA) KS = SIRKA;
    UKAZ(true);
}

// The next key pressed, or in plain mode the first character of the next
// line.
char KLAVESA()
{
    if (screen_mode_on()) return wait_key();
    std::string L = read_text_line();
    skip_line();
    if (L.empty()) return 'q';
    const std::size_t JMENO = L.find_first_not_of(' ', 1);
    ZBYTEK = JMENO == std::string::npos ? "" : L.substr(JMENO);
    return L[0];
}

void BEH(BOOLEAN B)
{
    BEZI = B;
    if (BEZI) {
        hide_cursor();
    } else {
        show_cursor();
    }
}

// Moves the cursor over the board by an extended key's code, across its
// edges to the other side as the torus goes on.
void POHYB(char K)
{
    switch (static_cast<unsigned char>(K)) {
    case scan_up: KR = KR > 1 ? KR - 1 : VYSKA; break;
    case scan_down: KR = KR < VYSKA ? KR + 1 : 1; break;
    case scan_left: KS = KS > 1 ? KS - 1 : SIRKA; break;
    case scan_right: KS = KS < SIRKA ? KS + 1 : 1; break;
    default: break;
    }
}

// The name of a pattern file, typed on the status row after VYZVA from
// the name typed last on: Enter takes it, Backspace erases its last
// character, Esc gives up, and so does a change of the window's size, which
// the board then follows. Given up, or left empty, it is empty. In plain
// mode the rest of the key's line.
std::string JMENO_SOUBORU(std::string_view VYZVA)
{
    if (!screen_mode_on()) return ZBYTEK;
    std::string JMENO = SOUBOR;
    // The cursor stays in the window, after the name's last character.
    const LONGINT NEJVIC = std::min(window_width() - 1 - static_cast<LONGINT>(VYZVA.size()), LONGINT{255});
    show_cursor();
    for (;;) {
        {
            Frame RADEK;
            RADEK_VSTUPU(VYZVA, JMENO);
        }
        const char K = wait_key();
        if (K == '\r') break;
        if (K == 27) {
            JMENO.clear();
            break;
        }
        if (K == '\b') {
            if (!JMENO.empty()) JMENO.pop_back();
        } else if (K == 0) {
            // A console may give Esc without its character, as its scan
            // code alone (wine's does).
            const char KOD = wait_key();
            if (KOD == scan_esc) {
                JMENO.clear();
                break;
            }
            if (KOD == window_size_changed) {
                NOVE_ROZMERY();
                JMENO.clear();
                break;
            }
        } else if (static_cast<unsigned char>(K) >= 32 && K != 127 && static_cast<LONGINT>(JMENO.size()) < NEJVIC) {
            JMENO += K;
        }
    }
    BEH(BEZI);
    if (!JMENO.empty()) SOUBOR = JMENO;
    return JMENO;
}

// u and o: the board saved into the file named, or the file's pattern
// loaded; the status row says how it went, and the game goes on either way.
// Whether the board changed.
BOOLEAN SOUBOR_VZORU(BOOLEAN ULOZIT)
{
    const std::string JMENO = JMENO_SOUBORU(ULOZIT ? "ulož do souboru: "_cp852 : "otevři soubor: "_cp852);
    if (JMENO.empty()) return false;
    const WORD KOD = ULOZIT ? ULOZ(JMENO) : NACTI(JMENO);
    if (KOD == 0) {
        ZPRAVA((ULOZIT ? "uloženo: "_cp852 : "otevřeno: "_cp852) + JMENO);
    } else {
        ZPRAVA(JMENO + ": " + CO_SE_STALO(KOD));
    }
    return !ULOZIT && KOD == 0;
}

// The seed given as the program's argument, or the clock's. A wrong
// argument is told before the window is taken, as plain text.
void ZASEJ(int argc, char* argv[])
{
    std::int64_t SEMINKO = 0;
    if (argc == 1) {
        seed_random_from_clock();
    } else if (argc == 2 && number_value(argv[1], SEMINKO) && SEMINKO >= 0 && SEMINKO <= 0xFFFFFFFF) {
        seed_random(static_cast<std::uint32_t>(SEMINKO));
    } else {
        write_text("použití: life [semínko od 0 do 4294967295]"_cp852);
        write_newline();
        halt_program(1);
    }
}

int main(int argc, char* argv[])
{
    ZASEJ(argc, argv);
    start(Mode::screen);
    ROZMER();
    KLUZAK(2, 2);
    KR = 1;
    KS = 1;
    BEZI = false;
    follow_window_size();
    UKAZ(true);
    for (;;) {
        if (BEZI && !key_within(PRODLEVA)) {
            KROK();
            UKAZ();
            continue;
        }
        char K = KLAVESA();
        if (K == 'q' || K == 'Q') break;
        // A message on the status row stays until the next key.
        ZPRAVA(""_cp852);
        switch (K) {
        // clang-format off
        case 'n': case 'N':
            BEH(false);
            KROK();
            break;
        case 'r': case 'R':
            // In plain mode nothing waits between generations, so they
            // would run for ever.
            if (!screen_mode_on()) continue;
            BEH(!BEZI);
            break;
        case ' ': PREPNI(KR, KS); break;
        case 'v': case 'V': VYMAZ(); break;
        case 'z': case 'Z': NAHODNE(); break;
        case 'g': case 'G': KLUZAK(KR, KS); break;
        // Only a pattern loaded changes the board that plain mode writes.
        case 'u': case 'U': case 'o': case 'O':
            if (!SOUBOR_VZORU(K == 'u' || K == 'U') && !screen_mode_on()) continue;
            break;
        // clang-format on
        case 0: {
            // The cursor's keys, and a change of the window's size: plain
            // mode has neither, so the board is not written again there.
            if (!screen_mode_on()) continue;
            char KOD = wait_key();
            if (KOD == window_size_changed) {
                NOVE_ROZMERY();
                continue;
            }
            POHYB(KOD);
            break;
        }
        default: continue;
        }
        UKAZ();
    }
    // The shell's prompt goes on a row of its own below the board.
    if (screen_mode_on()) {
        move_cursor(1, window_height());
        write_newline();
    }
    end_program();
}
