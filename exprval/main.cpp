// An integer calculator: each line typed is an infix expression, converted
// to reverse Polish notation and evaluated; the line is echoed with its
// value. An empty line, or the end of the input, ends the program.

#include <string>

#include <conrt/conrt.hpp>

#include "exprval.hpp"

using namespace conrt;
using namespace exprval;

std::string STR;  // the line just read, exactly as typed
PSEZNAM F;        // its postfix list

int main()
{
    start(Mode::plain);
    for (const char* RADEK : {
             "KALKULACKA",
             "Vstupni vyraz muze obsahovat tyto znaky: 0..9 + - * / {} [] ()",
             "Program bezi v nekonecne smycce do vlozeni prazdneho vyrazu,",
             "tj. skonci, stisknemte-li ENTER, aniz cokoli zadate.",
             "!! Symbol / znaci celociselne deleni. !!",
             "Pocita se v rozsahu longint.",
             "Vypocet je zalozen na obracenem polskem zapisu.",
         }) {
        write_text(RADEK);
        write_newline();
    }
    for (;;) {
        write_text("Zadejte vyraz: ");
        STR = read_text_line();
        skip_line();
        if (STR.empty()) break;
        F = RPZ(STR);
        // The echo comes before the evaluation, so a division by zero
        // stops the program right after " = ".
        write_text(STR);
        write_text(" = ");
        if (F == nullptr) {
            write_text("chybny vyraz");
            write_newline();
        } else {
            write_int(VYCISLI(F));
            write_newline();
            // Frees the operands that a line of several expressions leaves.
            F->DONE();
        }
    }
    end_program();
}
