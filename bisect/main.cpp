/*
 * Prints a random ascending array, then answers each positive number typed with its position, or 0
 * if absent.
 */
#include "bisect.hpp"

using namespace conrt;
using namespace bisect;

POLE A;
LONGINT B;
LONGINT AA;

int main()
{
    start(Mode::plain);
    A.UDELEJ(15);
    INICIAL(A);
    A.VYPIS();
    for (;;) {
        write_text("zadej číslo: (0 nebo záporné číslo = konec) "_cp852);
        B = read_int();
        skip_line();
        // Elements are at least 5, so stopping here excludes no findable value.
        if (B <= 0) break;
        AA = A.BINVYHL(B);
        write_int(AA);
        write_newline();
    }
    A.ZRUS();
    end_program();
}
