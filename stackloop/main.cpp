/*
 * Prints the factorial of 5, 120, which FF leaves in the global JJ.
 */
#include "stackloop.hpp"

using namespace conrt;
using namespace stackloop;

LONGINT II;
LONGINT JJ;

int main()
{
    start(Mode::plain);
    II = 5;
    FF(II, JJ);
    write_text("Faktoriál "_cp852);
    write_int(II);
    write_text(" je ");
    write_int(JJ);
    write_newline();
    end_program();
}
