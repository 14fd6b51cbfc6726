// Creates data.dta of 21 pseudo-random keys, prints it, sorts it in place by
// natural merging through data.111 and data.222, and prints it again. All
// three files stay in the current directory.

#include "runmerge.hpp"

using namespace conrt;
using namespace runmerge;

int main()
{
    start(Mode::screen);
    clear_screen();
    C.ASSIGN(JMENO);
    VYTVORSOUBOR(C, 21);
    write_text("soubor data.dta před tříděním:"_cp852);
    write_newline();
    C.VYPIS();
    RUNMERGE();
    write_text("soubor data.dta po setřídění:"_cp852);
    write_newline();
    C.VYPIS();
    write_newline();
    end_program();
}
