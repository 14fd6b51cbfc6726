// An array object of integers in ascending order and the binary search in it.
#pragma once

#include <conrt/conrt.hpp>

namespace bisect {

using conrt::LONGINT;
using conrt::WORD;

const LONGINT DELKAPOLE = 10000;

using INDEX = WORD;  // 1 ... DELKAPOLE: positions and lengths

class POLE {
public:
    // Makes room for N elements on the heap, all 0.
    void UDELEJ(INDEX N);
    // Releases the element block.
    void ZRUS();
    LONGINT PRVEK(INDEX I) const;
    void VLOZ(INDEX I, LONGINT X);
    // Prints every element followed by one blank, then the line end.
    void VYPIS() const;
    // The lowest position holding X, or 0 when X is not there; the elements
    // must not decrease.
    LONGINT BINVYHL(LONGINT X) const;

private:
    friend void INICIAL(POLE& A);

    // Element I (1 ... DELKA) is UNP[I - 1]; the block holds DELKA elements.
    LONGINT& U(INDEX I) const { return UNP[I - 1]; }

    INDEX DELKA;
    LONGINT* UNP;
};

// Fills the elements in ascending order: element I is 5 * I plus a random
// step 0 ... 4.
void INICIAL(POLE& A);

}  // namespace bisect
