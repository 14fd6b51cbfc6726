// Topological sort of the pairs (x, y) read from TOPO.DTA, each meaning that
// x comes before y. Every distinct element has a leader record holding the
// count of its predecessors not yet printed and a list of trailers pointing
// to its successors. Elements whose count is zero wait on a stack of ready
// elements, linked through the same DALSI field that first linked the
// leader list; printing an element lowers its successors' counts and
// pushes those that reach zero. Elements on a cycle, and all that come
// after one, never reach zero and are never printed.

#include <string_view>

#include <conrt/conrt.hpp>

using namespace conrt;

struct HLAVNI;
struct POMOCNY;
using UHLAVNI = HLAVNI*;
using UPOMOCNY = POMOCNY*;

// The leader of one element.
struct HLAVNI {
    LONGINT KLIC;
    LONGINT POCET;   // predecessors not yet printed (a repeated pair counts twice)
    UPOMOCNY UPOM;   // the element's successors, newest pair first
    UHLAVNI DALSI;   // next leader while reading; next ready element afterwards
};

// One pair (x, y), in the successor list of x.
struct POMOCNY {
    UHLAVNI ID;      // the leader of y
    UPOMOCNY DALSI;
};

constexpr std::string_view JMENO = "TOPO.DTA";

UHLAVNI CELO;    // head of the leader list; later the top of the ready stack
UHLAVNI ZAVER;   // the sentinel that ends the leader list; stands for no element
UHLAVNI P;
UHLAVNI Q;
UPOMOCNY T;
LONGINT X;
LONGINT Y;
LONGINT Z;       // distinct elements not yet printed
TextFile F;

// The leader of W, appended to the list when W is new. The walk sets the
// sentinel's key to W first, so it needs no end-of-list test: it stops at
// the sentinel at the latest, which then becomes W's leader.
UHLAVNI L(LONGINT W)
{
    UHLAVNI H;
    ZAVER->KLIC = W;
    H = CELO;
    while (H->KLIC != W) H = H->DALSI;
    if (H == ZAVER) {
        ZAVER = new HLAVNI;
        Z = Z + 1;
        H->POCET = 0;
        H->UPOM = nullptr;
        H->DALSI = ZAVER;
    }
    return H;
}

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
