// SOUBOR: a named file of PRVEK records read one record ahead, so that the
// key the next READ hands out can be looked at (PP.KLIC) before it is taken.
// That look-ahead is what lets the merge see where a run ends and choose
// which of two files gives the next record.
//
// The file is a bare sequence of 4-byte records, each key a signed 32-bit
// little-endian integer; a partial record at the end is never read.
#pragma once

#include <string_view>

#include <conrt/conrt.hpp>

// The C library's EOF macro would take the name of SOUBOR.EOF. It is set
// aside for this header only; a file that calls SOUBOR.EOF undefines it for
// itself.
#pragma push_macro("EOF")
#undef EOF

namespace runmerge {

using conrt::BOOLEAN;
using conrt::LONGINT;

struct PRVEK {
    LONGINT KLIC;
};
static_assert(sizeof(PRVEK) == 4, "one record of the file is one 4-byte key");

// A plain value bound to its file by ASSIGN: no constructor, no destructor,
// nothing on the heap. PP and DEF are set by RESET and READ only.
struct SOUBOR {
    conrt::RecordFile F;
    PRVEK PP;     // the record the next READ hands out
    BOOLEAN DEF;  // PP holds a record not yet handed out

    void ASSIGN(std::string_view S);
    // Creates the file, or empties it, and opens it at its start.
    void REWRITE();
    // Appends X as one record.
    void WRITE(PRVEK X);
    // Opens the existing file at its first record and loads the look-ahead.
    void RESET();
    // Every record has been handed out; reads nothing.
    BOOLEAN EOF() const;
    // Hands out the look-ahead record in X and reads the next one; at the
    // end X keeps its value.
    void READ(PRVEK& X);
    void CLOSE();
    // Prints every key of the file on one line, each followed by a blank.
    // Leaves the file open for reading, at its end.
    void VYPIS();
};

}  // namespace runmerge

#pragma pop_macro("EOF")
