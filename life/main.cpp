// Conway's Game of Life on a torus that fills the window: a board of cells
// in the code page's block characters, newly born ones in light green, older
// ones in green, and the generation in the status row below. The keys:
//   n          the next generation (and a pause when the board runs)
//   r          runs the generations one after another, or pauses them
//   arrows     move the cursor over the board
//   space      brings the cell under the cursor to life, or kills it
//   v          clears the board, z fills it at random, g puts a glider at
//              the cursor
//   q          ends the program
// The board follows the window's size: a change draws it anew at the new
// size, the cells outside it dropped.
// In plain mode each line gives a key by its first character (an empty
// line, or the end of input, ends the program as q does) and the board is
// written as text after each key that changes it, so a pipe shows the rule
// at work:  printf 'n\nn\nq\n' | ./build/life/life

#include <string>

#include "life.hpp"

using namespace conrt;
using namespace life;

const LONGINT PRODLEVA = 100;  // milliseconds between generations that run

LONGINT KR, KS;  // the row and column of the cell under the cursor
BOOLEAN BEZI;    // the generations run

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
    return L.empty() ? 'q' : L[0];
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

int main()
{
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
