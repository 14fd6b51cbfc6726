#include "runmerge.hpp"

// The C library's macro would take the name of SOUBOR.EOF.
#undef EOF

namespace runmerge {

using namespace conrt;

SOUBOR C;

void VYTVORSOUBOR(SOUBOR& F, LONGINT N)
{
    PRVEK X;
    F.REWRITE();
    for (LONGINT I = 1; I <= N; ++I) {
        X.KLIC = random_below(100);
        F.WRITE(X);
    }
    F.CLOSE();
}

RunMergeFrame::RunMergeFrame()
{
    A.ASSIGN("data.111");
    B.ASSIGN("data.222");
}

// Copies one record from X to Y; the run ends when X has no more records or
// its next key is smaller than the one just copied.
void RunMergeFrame::ZKOPIRUJPRVEK(SOUBOR& X, SOUBOR& Y)
{
    PRVEK BUF;
    X.READ(BUF);
    Y.WRITE(BUF);
    if (X.EOF()) {
        KB = true;
    } else {
        KB = X.PP.KLIC < BUF.KLIC;
    }
}

// Copies the current run of X to the end of Y: at least one record, so X
// must not be at its end.
void RunMergeFrame::ZKOPIRUJBEH(SOUBOR& X, SOUBOR& Y)
{
    do {
        ZKOPIRUJPRVEK(X, Y);
    } while (!KB);
}

void RunMergeFrame::DISTRIBUCE()
{
    do {
        ZKOPIRUJBEH(C, A);
        if (!C.EOF()) ZKOPIRUJBEH(C, B);
    } while (!C.EOF());
}

// Merges the current run of A with the current run of B onto C; on equal
// keys B's record goes first. Neither A nor B may be at its end.
void RunMergeFrame::SLUCBEH()
{
    do {
        if (A.PP.KLIC < B.PP.KLIC) {
            ZKOPIRUJPRVEK(A, C);
            if (KB) ZKOPIRUJBEH(B, C);
        } else {
            ZKOPIRUJPRVEK(B, C);
            if (KB) ZKOPIRUJBEH(A, C);
        }
    } while (!KB);
}

// Runs join on a work file when one ends no higher than the next begins, so
// either file may hold more runs than the other: both get a tail loop.
void RunMergeFrame::SLUCOVANI()
{
    while (!A.EOF() && !B.EOF()) {
        SLUCBEH();
        L = L + 1;
    }
    while (!A.EOF()) {
        ZKOPIRUJBEH(A, C);
        L = L + 1;
    }
    while (!B.EOF()) {
        ZKOPIRUJBEH(B, C);
        L = L + 1;
    }
}

LONGINT RunMergeFrame::pass()
{
    A.REWRITE();
    B.REWRITE();
    C.RESET();
    DISTRIBUCE();
    A.RESET();
    B.RESET();
    // C is emptied only now, when A and B hold every key: a stop during the
    // merge leaves them all on the work files.
    C.CLOSE();
    C.REWRITE();
    L = 0;
    SLUCOVANI();
    return L;
}

void RunMergeFrame::close_work_files()
{
    A.CLOSE();
    B.CLOSE();
}

void RUNMERGE()
{
    // An empty file is sorted as it stands; a pass copies a run before it
    // first looks for the end, and would write a record it never read.
    C.RESET();
    if (C.EOF()) return;

    RunMergeFrame frame;
    // Passes until one leaves a single run on C.
    while (frame.pass() != 1) {
    }
    // A and B were last opened for reading, so closing them here changes
    // nothing on disk, and a later sort in the same process can open them.
    frame.close_work_files();
}

}  // namespace runmerge
