// The N queens problem: for a board size N typed by the user, every way to
// place N queens on an N x N board so that no two attack each other, found
// by backtracking row by row and printed the moment it is found, then their
// count. A size of 0 or less ends the program.

#include <conrt/conrt.hpp>

using namespace conrt;

const LONGINT MAXDAM = 10;
using POCETDAM = BYTE;  // 1 ... MAXDAM: counts rows or columns

// X[r] is the column of the queen in row r, 0 while row r has none; X[0] is
// not used, so rows and columns are numbered 1 ... N.
LONGINT X[MAXDAM + 1];
LONGINT N;
LONGINT POCRE;

// True when a queen in row M, column K is attacked by none of the queens in
// rows 1 ... M - 1: not in the same column, nor on the same diagonal, which
// has an equal sum of row and column one way and an equal difference the
// other way.
BOOLEAN BEZPECNE(LONGINT K, LONGINT M)
{
    LONGINT L;
    BOOLEAN B = true;
    if (M > 1) {
        L = 1;
        while (B && L < M) {
            B = !(X[L] == K || X[L] + L == M + K || X[L] - L == K - M);
            if (B) L = L + 1;
        }
    }
    return B;
}

void VYPIS()
{
    write_char('(');
    for (POCETDAM I = 1; I <= N; ++I) {
        write_int(X[I]);
        write_char(',');
    }
    write_char(')');
    write_newline();
}

// Tries every column for row M; with all N rows filled, prints and counts
// the placement. Each row is cleared when its level is left, so the board
// is empty again when VYRES(1) returns.
void VYRES(LONGINT M)
{
    if (M > N) {
        VYPIS();
        POCRE = POCRE + 1;
        return;
    }
    for (POCETDAM K = 1; K <= N; ++K) {
        if (BEZPECNE(K, M)) {
            X[M] = K;
            VYRES(M + 1);
        }
    }
    X[M] = 0;
}

int main()
{
    start(Mode::screen);
    for (;;) {
        clear_screen();
        write_text("počet dam (číslo <=0 znamená konec): "_cp852);
        N = read_int();
        skip_line();
        if (N <= 0) break;
        if (N <= MAXDAM) {
            POCRE = 0;
            VYRES(1);
            write_text("úloha má "_cp852);
            write_int(POCRE);
            write_text(" řešení"_cp852);
            write_newline();
        } else {
            write_text("počet dam nesmí přesáhnout "_cp852);
            write_int(MAXDAM);
            write_newline();
        }
        write_text("stiskni klávesu..."_cp852);
        write_newline();
        wait_key();
    }
    end_program();
}
