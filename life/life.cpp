#include "life.hpp"

using namespace conrt;

namespace life {

BUNKA POLE[MAXRADKU + 1][MAXSLOUPCU + 1];
LONGINT SIRKA;
LONGINT VYSKA;
LONGINT GENERACE;

namespace {

// The next generation is made here, then copied to POLE.
BUNKA NOVE[MAXRADKU + 1][MAXSLOUPCU + 1];
// What the screen shows of each cell, and of the generation.
BUNKA ZOBRAZENO[MAXRADKU + 1][MAXSLOUPCU + 1];
LONGINT ZOBRAZENA_GENERACE;

const LONGINT SIRKA_POCITADLA = 6;  // digits of the generation shown in place

// The row and column of the board that R and S, at most one board's size
// outside it, stand for on the torus.
LONGINT RADEK(LONGINT R) { return (R - 1 + VYSKA) % VYSKA + 1; }
LONGINT SLOUPEC(LONGINT S) { return (S - 1 + SIRKA) % SIRKA + 1; }

void NOVA_PLOCHA()
{
    GENERACE = 0;
    for (LONGINT R = 1; R <= VYSKA; ++R) {
        for (LONGINT S = 1; S <= SIRKA; ++S) POLE[R][S] = MRTVA;
    }
}

// The status row: the generation, then the keys where the window has room
// for them before its last column, whose writing would scroll the window.
void RADEK_STAVU(BOOLEAN CELY)
{
    if (CELY) {
        set_text_attribute(colours(light_gray, black));
        move_cursor(1, VYSKA + 1);
        write_text("generace"_cp852);
        const auto KLAVESY = "n=krok r=běh mezera=buňka v=vymaž z=náhoda g=kluzák q=konec"_cp852;
        LONGINT ZACATEK = 10 + SIRKA_POCITADLA + 2;
        if (ZACATEK + static_cast<LONGINT>(KLAVESY.size()) <= window_width()) {
            move_cursor(ZACATEK, VYSKA + 1);
            write_text(KLAVESY);
        }
    }
    if (CELY || GENERACE != ZOBRAZENA_GENERACE) {
        set_text_attribute(colours(yellow, black));
        move_cursor(10, VYSKA + 1);
        write_int(GENERACE);
        // Blanks over the digits of a longer number shown before.
        LONGINT CIFER = 1;
        for (LONGINT C = GENERACE; C >= 10; C = C / 10) CIFER = CIFER + 1;
        for (; CIFER < SIRKA_POCITADLA; ++CIFER) write_char(' ');
        ZOBRAZENA_GENERACE = GENERACE;
    }
}

}  // namespace

void ROZMER()
{
    SIRKA = window_width() < MAXSLOUPCU ? window_width() : MAXSLOUPCU;
    VYSKA = window_height() - 1 < MAXRADKU ? window_height() - 1 : MAXRADKU;
    if (VYSKA < 1) VYSKA = 1;
    NOVA_PLOCHA();
}

void VYMAZ() { NOVA_PLOCHA(); }

void NAHODNE()
{
    NOVA_PLOCHA();
    for (LONGINT R = 1; R <= VYSKA; ++R) {
        for (LONGINT S = 1; S <= SIRKA; ++S) {
            if (random_below(10) < 3) POLE[R][S] = NOVA;
        }
    }
}

void KLUZAK(LONGINT R, LONGINT S)
{
    //  .#.
    //  ..#
    //  ###
    const BOOLEAN TVAR[3][3] = {{false, true, false}, {false, false, true}, {true, true, true}};
    for (LONGINT I = 0; I < 3; ++I) {
        for (LONGINT J = 0; J < 3; ++J) {
            POLE[RADEK(R + I)][SLOUPEC(S + J)] = TVAR[I][J] ? NOVA : MRTVA;
        }
    }
}

void PREPNI(LONGINT R, LONGINT S) { POLE[R][S] = POLE[R][S] == MRTVA ? NOVA : MRTVA; }

LONGINT SOUSEDE(LONGINT R, LONGINT S)
{
    LONGINT N = 0;
    for (LONGINT I = -1; I <= 1; ++I) {
        for (LONGINT J = -1; J <= 1; ++J) {
            if ((I != 0 || J != 0) && POLE[RADEK(R + I)][SLOUPEC(S + J)] != MRTVA) N = N + 1;
        }
    }
    return N;
}

void KROK()
{
    for (LONGINT R = 1; R <= VYSKA; ++R) {
        for (LONGINT S = 1; S <= SIRKA; ++S) {
            LONGINT N = SOUSEDE(R, S);
            if (POLE[R][S] == MRTVA) {
                NOVE[R][S] = N == 3 ? NOVA : MRTVA;
            } else {
                NOVE[R][S] = N == 2 || N == 3 ? STARA : MRTVA;
            }
        }
    }
    for (LONGINT R = 1; R <= VYSKA; ++R) {
        for (LONGINT S = 1; S <= SIRKA; ++S) POLE[R][S] = NOVE[R][S];
    }
    GENERACE = GENERACE + 1;
}

void KRESLI(BOOLEAN PRO_VSECHNY)
{
    // A cell drawn moves the cursor on to the next one, where placing it
    // again costs nothing: a run of cells that changed needs one move.
    const BYTE BARVA[3] = {colours(light_gray, black), colours(light_green, black), colours(green, black)};
    for (LONGINT R = 1; R <= VYSKA; ++R) {
        for (LONGINT S = 1; S <= SIRKA; ++S) {
            BUNKA B = POLE[R][S];
            if (PRO_VSECHNY || ZOBRAZENO[R][S] != B) {
                move_cursor(S, R);
                set_text_attribute(BARVA[B]);
                write_text(B == MRTVA ? " "_cp852 : "█"_cp852);
                ZOBRAZENO[R][S] = B;
            }
        }
    }
    RADEK_STAVU(PRO_VSECHNY);
    set_text_attribute(colours(light_gray, black));
}

void VYPIS()
{
    write_text("generace "_cp852);
    write_int(GENERACE);
    write_newline();
    for (LONGINT R = 1; R <= VYSKA; ++R) {
        for (LONGINT S = 1; S <= SIRKA; ++S) write_text(POLE[R][S] == MRTVA ? "."_cp852 : "█"_cp852);
        write_newline();
    }
}

}  // namespace life
