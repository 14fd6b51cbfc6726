// The factorial computed without recursion: FF keeps the frames that the
// recursive definition would make on an explicit bounded stack ZAS and
// jumps between two labels instead of calling itself.
#pragma once

#include <string_view>

#include <conrt/conrt.hpp>

namespace stackloop {

using conrt::BOOLEAN;
using conrt::LONGINT;

const LONGINT HLZAS = 100;

// Error stop of the program: its message and exit code 1.
[[noreturn]] void CHYBA(std::string_view S);

struct ZAS {
    LONGINT POLE[HLZAS];  // slot k is POLE[k - 1]; slot 1 is the bottom
    LONGINT SP;           // number of elements held; 0 means empty

    void VYTVOR();
    LONGINT VYJMI();
    void VLOZ(LONGINT I);
    BOOLEAN PRAZDNY() const;
    // Replaces the element KAM places below the top (0 = the top itself).
    void ZAPIS(LONGINT KAM, LONGINT CO);
};

// Sets I to N! (wrapping past 12!); each level down takes three slots.
void FF(LONGINT N, LONGINT& I);

}  // namespace stackloop
