// Reads the pairs of TOPO.DTA, echoing each, and prints their elements in a
// topological order; if the pairs hold a cycle, the elements it leaves out
// are told by the message at the end.

#include "depsort.hpp"

using namespace conrt;
using namespace depsort;

int main()
{
    start(Mode::screen);
    clear_screen();
    CELO = new HLAVNI;
    ZAVER = CELO;
    Z = 0;
    assign(F, JMENO);
    reset(F);

    // A first number 0, or the end of the file, ends the pairs.
    X = read_int(F);
    while (X != 0) {
        Y = read_int(F);
        write_int(X);
        write_char(' ');
        write_int(Y);
        write_newline();
        P = L(X);
        Q = L(Y);
        T = new POMOCNY;
        T->ID = Q;
        T->DALSI = P->UPOM;
        P->UPOM = T;
        Q->POCET = Q->POCET + 1;
        X = read_int(F);
    }
    close(F);

    // The elements without predecessors, in order of first appearance, go
    // on the ready stack; the others drop out of every list and stay
    // reachable through trailers only.
    P = CELO;
    CELO = nullptr;
    while (P != ZAVER) {
        Q = P;
        P = Q->DALSI;
        if (Q->POCET == 0) {
            Q->DALSI = CELO;
            CELO = Q;
        }
    }

    Q = CELO;
    while (Q != nullptr) {
        write_int(Q->KLIC);
        write_newline();
        Z = Z - 1;
        T = Q->UPOM;
        Q = Q->DALSI;
        while (T != nullptr) {
            P = T->ID;
            P->POCET = P->POCET - 1;
            if (P->POCET == 0) {
                P->DALSI = Q;
                Q = P;
            }
            T = T->DALSI;
        }
    }
    if (Z != 0) {
        write_text("Tato množina není částečně uspořádána"_cp852);
        write_newline();
    }
    end_program();
}
