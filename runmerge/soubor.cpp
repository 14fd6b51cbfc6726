/*
 * Reads and writes a typed file, with reading one record ahead: RESET loads PP, READ hands it out
 * and refills it, and EOF answers from DEF.
 */
#include "soubor.hpp"

// The C library's macro would take the name of SOUBOR.EOF.
#undef EOF

namespace runmerge {

using namespace conrt;

void SOUBOR::ASSIGN(std::string_view S) { assign(F, S); }

void SOUBOR::REWRITE() { rewrite(F, sizeof(PRVEK)); }

void SOUBOR::WRITE(PRVEK X) { write_record(F, X); }

void SOUBOR::RESET()
{
    reset(F, sizeof(PRVEK));
    if (!at_eof(F)) {
        read_record(F, PP);
        DEF = true;
    } else {
        DEF = false;
    }
}

BOOLEAN SOUBOR::EOF() const { return !DEF; }

void SOUBOR::READ(PRVEK& X)
{
    if (DEF) X = PP;
    // After the last record is loaded the file is at its end, but DEF stays true until this READ
    // has handed it out.
    if (!at_eof(F)) {
        read_record(F, PP);
        DEF = true;
    } else {
        DEF = false;
    }
}

void SOUBOR::CLOSE() { close(F); }

void SOUBOR::VYPIS()
{
    PRVEK X;
    RESET();
    while (!EOF()) {
        READ(X);
        write_int(X.KLIC);
        write_char(' ');
    }
    write_newline();
}

}  // namespace runmerge
