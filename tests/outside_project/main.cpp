// Reads two whole numbers and writes their sum; a word instead of a number
// stops the program with run-time error 106 and its report. The prompts use
// the code page's literal the ways a string literal is used.
#include <string>

#include <conrt/conrt.hpp>

using namespace conrt;

int main()
{
    start(Mode::plain);
    const std::string number{" číslo: "_cp852};
    write_text("první"_cp852 + number);
    LONGINT a = read_int();
    skip_line();
    write_text(std::string("druhé"_cp852) + number);
    LONGINT b = read_int();
    skip_line();
    std::string sum = "součet"_cp852;
    sum += ": ";
    write_text(sum);
    write_int(a + b);
    write_newline();
    end_program();
}
