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
        write_text("zadej \x9F\xA1slo: (0 nebo z\xA0porn\x82 \x9F\xA1slo = konec) ");  // "zadej číslo: ..."
        B = read_int();
        skip_line();
        if (B <= 0) break;
        AA = A.BINVYHL(B);
        write_int(AA);
        write_newline();
    }
    A.ZRUS();
    end_program();
}
