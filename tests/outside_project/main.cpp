// Reads two whole numbers and writes their sum; a word instead of a number
// stops the program with run-time error 106 and its report.
#include <conrt/conrt.hpp>

using namespace conrt;

int main()
{
    start(Mode::plain);
    write_text("první číslo: "_cp852);
    LONGINT a = read_int();
    skip_line();
    write_text("druhé číslo: "_cp852);
    LONGINT b = read_int();
    skip_line();
    write_text("součet: "_cp852);
    write_int(a + b);
    write_newline();
    end_program();
}
