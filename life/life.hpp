// The Game of Life on a torus: the board, one generation of the rule, and
// the board on the screen, redrawn cell by cell where it changed, or as
// text in plain mode.
#pragma once

#include <conrt/conrt.hpp>

namespace life {

using conrt::BOOLEAN;
using conrt::BYTE;
using conrt::LONGINT;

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

}  // namespace life
