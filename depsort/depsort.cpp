#include "depsort.hpp"

namespace depsort {

UHLAVNI CELO;
UHLAVNI ZAVER;
UHLAVNI P;
UHLAVNI Q;
UPOMOCNY T;
LONGINT X;
LONGINT Y;
LONGINT Z;
conrt::TextFile F;

// The walk sets the sentinel's key to W first, so it needs no end-of-list
// test: it stops at the sentinel at the latest, which then becomes W's
// leader.
UHLAVNI L(LONGINT W)
{
    UHLAVNI H;
    ZAVER->KLIC = W;
    H = CELO;
    while (H->KLIC != W) H = H->DALSI;
    if (H == ZAVER) {
        ZAVER = new HLAVNI;
        Z = Z + 1;
        H->POCET = 0;
        H->UPOM = nullptr;
        H->DALSI = ZAVER;
    }
    return H;
}

}  // namespace depsort
