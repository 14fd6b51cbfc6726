#include "life.hpp"

#include <algorithm>
#include <string>
#include <string_view>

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
// What the status row shows in place of the keys, when not empty; and
// whether the status row must be drawn whole, as it shows something else.
std::string ZPRAVA_RADKU;
BOOLEAN RADEK_JINAK;

const LONGINT SIRKA_POCITADLA = 6;  // the columns kept for the generation's number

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

const BYTE BARVA_STAVU = colours(light_gray, blue);
const BYTE BARVA_CISLA = colours(yellow, blue);

// Writes T into the status row from column S on, cell by cell, as far as
// the window goes: its last cell too, which writing text there would
// scroll the window for.
void NA_RADEK_STAVU(LONGINT S, std::string_view T)
{
    for (char C : T) {
        if (S > window_width()) return;
        write_cell(S, VYSKA + 1, C);
        S = S + 1;
    }
}

// The status row, across the whole bottom row of the window: the keys,
// where the window has room for them, or the message given, then the
// generation.
void RADEK_STAVU(BOOLEAN CELY)
{
    const std::string_view KLAVESY = "n=krok r=běh v=vymaž z=náhoda g=kluzák u=ulož o=otevři q=konec  "_cp852;
    const std::string_view NAZEV = "generace "_cp852;
    const LONGINT DELKA_NAZVU = static_cast<LONGINT>(NAZEV.size());
    // The columns before the generation: the keys where they fit, or the
    // message given, as much of its start as fits, and two blanks.
    const std::size_t MISTO = static_cast<std::size_t>(std::max(window_width() - DELKA_NAZVU - SIRKA_POCITADLA, 0));
    std::string VLEVO = ZPRAVA_RADKU.empty() ? std::string(KLAVESY) : ZPRAVA_RADKU;
    if (!ZPRAVA_RADKU.empty()) {
        if (VLEVO.size() + 2 > MISTO) VLEVO.resize(MISTO > 2 ? MISTO - 2 : 0);
        if (!VLEVO.empty()) VLEVO += "  ";
    } else if (VLEVO.size() > MISTO) {
        VLEVO.clear();
    }
    const LONGINT SLOUPEC_CISLA = static_cast<LONGINT>(VLEVO.size()) + DELKA_NAZVU + 1;
    if (CELY || RADEK_JINAK) {
        set_text_attribute(BARVA_STAVU);
        NA_RADEK_STAVU(1, std::string(static_cast<std::size_t>(window_width()), ' '));
        NA_RADEK_STAVU(1, VLEVO);
        NA_RADEK_STAVU(SLOUPEC_CISLA - DELKA_NAZVU, NAZEV);
        RADEK_JINAK = false;
        // The number is written whole again.
        ZOBRAZENA_GENERACE = -1;
    }
    if (GENERACE != ZOBRAZENA_GENERACE) {
        set_text_attribute(BARVA_CISLA);
        std::string CISLO = std::to_string(GENERACE);
        // Blanks over the digits of a longer number shown before.
        for (LONGINT C = GENERACE, D = ZOBRAZENA_GENERACE; D >= 10; C = C / 10, D = D / 10) {
            if (C < 10) CISLO += ' ';
        }
        NA_RADEK_STAVU(SLOUPEC_CISLA, CISLO);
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

void NOVE_OKNO()
{
    SIRKA = window_width() < MAXSLOUPCU ? window_width() : MAXSLOUPCU;
    VYSKA = window_height() - 1 < MAXRADKU ? window_height() - 1 : MAXRADKU;
    if (VYSKA < 1) VYSKA = 1;
    for (LONGINT R = 1; R <= MAXRADKU; ++R) {
        for (LONGINT S = 1; S <= MAXSLOUPCU; ++S) {
            if (R > VYSKA || S > SIRKA) POLE[R][S] = MRTVA;
        }
    }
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
    // A cell is written where it is, the cursor staying where the program
    // has it; on a terminal a run of cells that changed side by side needs
    // one move, as each cell written moves the terminal's cursor on.
    const BYTE BARVA[3] = {colours(light_gray, black), colours(light_green, black), colours(green, black)};
    const char ZNAK[3] = {' ', "█"_cp852[0], "█"_cp852[0]};
    for (LONGINT R = 1; R <= VYSKA; ++R) {
        for (LONGINT S = 1; S <= SIRKA; ++S) {
            BUNKA B = POLE[R][S];
            if (PRO_VSECHNY || ZOBRAZENO[R][S] != B) {
                set_text_attribute(BARVA[B]);
                write_cell(S, R, ZNAK[B]);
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

void ZPRAVA(std::string_view TEXT)
{
    if (!screen_mode_on()) {
        if (TEXT.empty()) return;
        write_text(TEXT);
        write_newline();
    } else if (TEXT != ZPRAVA_RADKU) {
        ZPRAVA_RADKU = TEXT;
        RADEK_JINAK = true;
    }
}

void RADEK_VSTUPU(std::string_view VYZVA, std::string_view TEXT)
{
    set_text_attribute(BARVA_STAVU);
    NA_RADEK_STAVU(1, std::string(static_cast<std::size_t>(window_width()), ' '));
    NA_RADEK_STAVU(1, VYZVA);
    set_text_attribute(BARVA_CISLA);
    NA_RADEK_STAVU(static_cast<LONGINT>(VYZVA.size()) + 1, TEXT);
    set_text_attribute(colours(light_gray, black));
    move_cursor(static_cast<LONGINT>(VYZVA.size() + TEXT.size()) + 1, VYSKA + 1);
    RADEK_JINAK = true;
}

WORD ULOZ(std::string_view JMENO)
{
    KeepFailures HLIDANI;
    TextFile F;
    assign(F, JMENO);
    rewrite(F);
    write_text(F, "!life, generace "_cp852);
    write_int(F, GENERACE);
    write_newline(F);
    // The file holds the pattern, not the dead rest of the board: the rows
    // down to the last living cell, each up to its last living cell.
    LONGINT RADKU = 0;
    for (LONGINT R = 1; R <= VYSKA; ++R) {
        for (LONGINT S = 1; S <= SIRKA; ++S) {
            if (POLE[R][S] != MRTVA) RADKU = R;
        }
    }
    for (LONGINT R = 1; R <= RADKU; ++R) {
        LONGINT DELKA = 0;
        for (LONGINT S = 1; S <= SIRKA; ++S) {
            if (POLE[R][S] != MRTVA) DELKA = S;
        }
        for (LONGINT S = 1; S <= DELKA; ++S) write_char(F, POLE[R][S] == MRTVA ? '.' : 'O');
        write_newline(F);
    }
    close(F);
    return take_failure();
}

WORD NACTI(std::string_view JMENO)
{
    KeepFailures HLIDANI;
    TextFile F;
    assign(F, JMENO);
    reset(F);
    WORD KOD = take_failure();
    if (KOD != 0) return KOD;
    // The pattern is made in NOVE, so that a file that fails half-way, or
    // is no pattern, leaves the board as it was.
    for (LONGINT R = 1; R <= VYSKA; ++R) {
        for (LONGINT S = 1; S <= SIRKA; ++S) NOVE[R][S] = MRTVA;
    }
    BOOLEAN VZOR = true;
    // Past the file's end every line is empty: the rows left stay dead.
    for (LONGINT R = 1; R <= VYSKA;) {
        std::string L = read_text_line(F);
        skip_line(F);
        if (L.starts_with('!')) continue;
        for (std::size_t I = 0; I < L.size(); ++I) {
            if (L[I] != '.' && L[I] != 'O') VZOR = false;
            if (L[I] == 'O' && static_cast<LONGINT>(I) < SIRKA) NOVE[R][I + 1] = NOVA;
        }
        R = R + 1;
    }
    close(F);
    KOD = take_failure();
    if (KOD == 0 && !VZOR) KOD = NENI_VZOR;
    if (KOD != 0) return KOD;
    for (LONGINT R = 1; R <= VYSKA; ++R) {
        for (LONGINT S = 1; S <= SIRKA; ++S) POLE[R][S] = NOVE[R][S];
    }
    GENERACE = 0;
    return 0;
}

std::string CO_SE_STALO(WORD KOD)
{
    switch (KOD) {
    case 0: return "hotovo"_cp852;
    case file_not_found: return "soubor nenalezen"_cp852;
    case path_not_found: return "složka nenalezena"_cp852;
    case access_denied: return "přístup odepřen"_cp852;
    case disk_full: return "disk je plný"_cp852;
    case NENI_VZOR: return "není to vzor .cells"_cp852;
    default: return "chyba "_cp852 + std::to_string(KOD);
    }
}

}  // namespace life
