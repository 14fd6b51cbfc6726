// Natural merge sort of a file: each pass splits the file's runs (stretches
// of keys that don't decrease) alternately over two work files and merges
// them back pairwise, until a pass leaves a single run. Only the look-ahead
// record of each open file and the record being copied are ever in memory.
#pragma once

#include <string_view>

#include "soubor.hpp"

namespace runmerge {

// The file to sort.
constexpr std::string_view JMENO = "data.dta";

// The file RUNMERGE sorts.
extern SOUBOR C;

// Writes N pseudo-random keys 0 ... 99 to F, which it empties first.
void VYTVORSOUBOR(SOUBOR& F, LONGINT N);

// The frame of RUNMERGE: its locals L, KB, A and B, which its nested
// procedures reach directly.
class RunMergeFrame {
public:
    // Binds A and B to the work files data.111 and data.222 in the current
    // directory.
    RunMergeFrame();
    // One pass over C, which must hold a record: distributes its runs over A
    // and B, merges them back onto C, and returns L, the number of runs now
    // on C.
    LONGINT pass();
    // Closes A and B, which the last pass left open for reading.
    void close_work_files();

private:
    void DISTRIBUCE();
    void SLUCOVANI();
    void SLUCBEH();
    void ZKOPIRUJBEH(SOUBOR& X, SOUBOR& Y);
    void ZKOPIRUJPRVEK(SOUBOR& X, SOUBOR& Y);

    LONGINT L;   // merge steps of the current pass: the runs written to C
    BOOLEAN KB;  // the record just copied ended its run
    SOUBOR A;    // data.111: runs 1, 3, 5 ... of C
    SOUBOR B;    // data.222: runs 2, 4, 6 ... of C
};

// Sorts C in place; passes until one leaves a single run. Leaves C open for
// writing and the work files holding the last distribution.
void RUNMERGE();

}  // namespace runmerge
