/*
 * Prints the Ackermann value for one pair of arguments twice, first from the traced recursion,
 * then from the stack loop.
 */
#include "deeprec.hpp"

using namespace conrt;
using namespace deeprec;

LONGINT I;
LONGINT J;

int main()
{
    start(Mode::plain);
    write_text("Výpočet Ackermannovy funkce A(3, 3) tabelací"_cp852);
    write_newline();
    I = 3;
    J = 3;
    // The call's trace continues the line begun here.
    write_text("a(");
    write_int(I);
    write_char(',');
    write_int(J);
    write_text(") = ");
    // Every trace line ends with a newline, so the value 61 lands on its own line.
    write_int(A(I, J));
    write_newline();
    write_text("at(");
    write_int(I);
    write_char(',');
    write_int(J);
    write_text(") = ");
    // AT writes no trace, so 61 follows directly after the equals sign.
    write_int(AT(I, J));
    write_newline();
    end_program();
}
