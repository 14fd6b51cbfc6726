#include "bisect.hpp"

namespace bisect {

using namespace conrt;

void POLE::UDELEJ(INDEX N)
{
    DELKA = N;
    UNP = new LONGINT[N];
    for (LONGINT I = 1; I <= DELKA; ++I) U(static_cast<INDEX>(I)) = 0;
}

void POLE::ZRUS() { delete[] UNP; }

LONGINT POLE::PRVEK(INDEX I) const { return U(I); }

void POLE::VLOZ(INDEX I, LONGINT X) { U(I) = X; }

void POLE::VYPIS() const
{
    for (LONGINT I = 1; I <= DELKA; ++I) {
        write_int(U(static_cast<INDEX>(I)));
        write_char(' ');
    }
    write_newline();
}

LONGINT POLE::BINVYHL(LONGINT X) const
{
    LONGINT result = 0;
    INDEX P = 1;
    INDEX Q = DELKA;
    INDEX M;
    // The search runs only when X lies within the first and last element;
    // from then on U(P) <= X <= U(Q).
    if (U(P) <= X && U(Q) >= X) {
        while (P != Q) {
            M = static_cast<INDEX>((P + Q) / 2);
            if (U(M) >= X) {
                Q = M;
            } else if (U(M + 1) <= X) {
                P = static_cast<INDEX>(M + 1);
            } else {
                // U(M) < X < U(M + 1): X is not in the array.
                P = Q;
            }
        }
    }
    if (U(P) == X) result = P;
    return result;
}

void INICIAL(POLE& A)
{
    for (LONGINT I = 1; I <= A.DELKA; ++I) A.U(static_cast<INDEX>(I)) = 5 * I + random_below(5);
}

}  // namespace bisect
