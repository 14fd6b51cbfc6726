// The Game of Life on a torus: the board, one generation of the rule, the
// board on the screen, redrawn cell by cell where it changed, or as text in
// plain mode, and the board saved to and loaded from a pattern file.
#pragma once

#include <string>
#include <string_view>

#include <conrt/conrt.hpp>

namespace life {

using conrt::BOOLEAN;
using conrt::BYTE;
using conrt::LONGINT;
using conrt::WORD;

const LONGINT MAXSLOUPCU = 512;
const LONGINT MAXRADKU = 256;

// A cell: dead, born in the last generation, or alive for longer.
using BUNKA = BYTE;
const BUNKA MRTVA = 0;
const BUNKA NOVA = 1;
const BUNKA STARA = 2;

// POLE[R][S] is the cell in row R, column S, both counted from 1; the row
// below the last is the first again, and so is the column right of the last.
extern BUNKA POLE[MAXRADKU + 1][MAXSLOUPCU + 1];
extern LONGINT SIRKA;  // columns of the board
extern LONGINT VYSKA;  // rows of the board
extern LONGINT GENERACE;

// The board fills the window but for its last row, the status row; an
// empty board, generation 0.
void ROZMER();
// The board fills the window at its new size but for its last row: the
// cells outside it are dropped, the rest and the generation stay.
void NOVE_OKNO();
// Every cell dead, generation 0.
void VYMAZ();
// Every cell alive with a chance of 3 in 10, generation 0.
void NAHODNE();
// A glider, its top left cell in row R, column S, flying down and right.
void KLUZAK(LONGINT R, LONGINT S);
// Brings a dead cell to life and kills a living one.
void PREPNI(LONGINT R, LONGINT S);
// The living cells among the eight around the cell in row R, column S.
LONGINT SOUSEDE(LONGINT R, LONGINT S);
// The next generation: a dead cell with three living neighbours is born, a
// living one with two or three stays alive, every other cell is dead.
void KROK();

// Draws the cells whose look the screen does not show yet and the
// generation in the status row; PRO_VSECHNY draws every cell and the whole
// status row, which fills the window's bottom row, as on a cleared screen.
void KRESLI(BOOLEAN PRO_VSECHNY);
// The generation and the board as text, a row per line.
void VYPIS();

// The text the status row shows in place of the keys until ZPRAVA(""),
// drawn with the next KRESLI; in plain mode a text not empty is written as
// a line at once.
void ZPRAVA(std::string_view TEXT);
// The status row as a line being typed: VYZVA, then TEXT, the cursor after
// it. The next KRESLI draws the status row as it was.
void RADEK_VSTUPU(std::string_view VYZVA, std::string_view TEXT);

// A pattern file, the plain text that Life programs share: a line per row
// of cells from the top, "." a dead cell and "O" a living one, a row
// ending with its last living cell (a shorter line has dead cells after
// it), and lines that begin with "!" comments.
//
// ULOZ writes the board into the file JMENO, the rows down to the last
// that has a living cell, after a comment. NACTI makes the pattern of the
// file JMENO the board, generation 0, its top left cell on the board's:
// what the board has no room for is cut off. Both return 0, or the failure
// code of the file operation that failed; NACTI returns NENI_VZOR for a
// file with other characters in its cells' lines. The board stays as it
// was unless NACTI returns 0.
WORD ULOZ(std::string_view JMENO);
WORD NACTI(std::string_view JMENO);
const WORD NENI_VZOR = 0xFFFF;  // no failure code of the runtime's
// What a code of ULOZ or NACTI means, for the status row.
std::string CO_SE_STALO(WORD KOD);

}  // namespace life
