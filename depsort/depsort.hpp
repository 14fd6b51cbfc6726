// Topological sort of the pairs (x, y) read from TOPO.DTA, each meaning that
// x comes before y. Every distinct element has a leader record holding the
// count of its predecessors not yet printed and a list of trailers pointing
// to its successors. Elements whose count is zero wait on a stack of ready
// elements, linked through the same DALSI field that first linked the
// leader list; printing an element lowers its successors' counts and
// pushes those that reach zero. Elements on a cycle, and all that come
// after one, never reach zero and are never printed.
#pragma once

#include <string_view>

#include <conrt/conrt.hpp>

namespace depsort {

using conrt::LONGINT;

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

// The program's whole state.
extern UHLAVNI CELO;    // head of the leader list; later the top of the ready stack
extern UHLAVNI ZAVER;   // the sentinel that ends the leader list; stands for no element
extern UHLAVNI P;
extern UHLAVNI Q;
extern UPOMOCNY T;
extern LONGINT X;
extern LONGINT Y;
extern LONGINT Z;       // distinct elements not yet printed
extern conrt::TextFile F;

// The leader of W, appended to the list (and counted in Z) when W is new.
UHLAVNI L(LONGINT W);

}  // namespace depsort
