#include "stackloop.hpp"

#include <string>

namespace stackloop {

using namespace conrt;

void CHYBA(std::string_view S)
{
    write_text(std::string("Chyba: ") + std::string(S));
    write_newline();
    halt_program(1);
}

void ZAS::VYTVOR() { SP = 0; }

LONGINT ZAS::VYJMI()
{
    if (SP == 0) CHYBA("prázdný zásobník"_cp852);
    LONGINT top = POLE[SP - 1];
    SP = SP - 1;
    return top;
}

void ZAS::VLOZ(LONGINT I)
{
    SP = SP + 1;
    if (SP > HLZAS) CHYBA("přeplnění zásobníku"_cp852);
    POLE[SP - 1] = I;
}

BOOLEAN ZAS::PRAZDNY() const { return SP == 0; }

void ZAS::ZAPIS(LONGINT KAM, LONGINT CO) { POLE[SP - KAM - 1] = CO; }

void FF(LONGINT N, LONGINT& I)
{
    // The object starts zero-filled before VYTVOR runs.
    ZAS Z{};
    Z.VYTVOR();
L1:
    if (N == 0) {
        I = 1;
    } else {
        // A simulated call of FF(N - 1, I): save this level's N, I and the
        // return point (label L2, number 2), then start again one lower.
        Z.VLOZ(N);
        Z.VLOZ(I);
        Z.VLOZ(2);
        N = N - 1;
        goto L1;
    L2:
        I = wrap_mul(N, I);
    }
    if (!Z.PRAZDNY()) {
        // Return from one simulated call. The callee's I is the caller's I
        // (a by-reference parameter), so it is written into the frame before
        // the frame is restored. Popping gives the slots back in reverse, so
        // N receives the current I and I the caller's N; their product is
        // the same either way round.
        Z.ZAPIS(1, I);
        Z.VYJMI();  // the return point: every return goes to L2
        N = Z.VYJMI();
        I = Z.VYJMI();
        goto L2;
    }
}

}  // namespace stackloop
