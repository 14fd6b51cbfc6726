// The calculator's own parts: a stack of one-byte entries on a bottom
// sentinel, a singly linked list of tokens, the tokenizer PREVOD, the
// conversion RPZ to reverse Polish (postfix) order, and the evaluation
// VYCISLI with PROVED.
//
// Stacks, lists and their nodes live on the heap. A stack or a list is made
// by its INIT and released by its DONE; its nodes are made and freed only
// by its own operations, never by their users.
#pragma once

#include <string>

#include <conrt/conrt.hpp>

namespace exprval {

using conrt::BOOLEAN;
using conrt::BYTE;
using conrt::LONGINT;

// Token kinds (POLOZKA of a list node).
const BYTE OPERAND = 0;       // a number; the value is the number
const BYTE OPERATOR_ = 1;     // the value is an operator code below
const BYTE LEVAZAVORKA = 2;   // "(", "[" or "{"
const BYTE PRAVAZAVORKA = 3;  // ")", "]" or "}"

// Operator codes (HODNOTA of an operator token).
const BYTE PLUS = 1;
const BYTE MINUS = 2;
const BYTE KRAT = 3;
const BYTE DELENO = 4;

// One stack node.
struct TPRVEK1;
using PPRVEK1 = TPRVEK1*;
struct TPRVEK1 {
    BYTE DATA;
    PPRVEK1 DALSI;  // the node below; null only in the sentinel

    static PPRVEK1 INIT(BYTE D);
};

// A stack of bytes. DNO is a node with DATA 0 that no caller ever pushed:
// the top of an empty stack reads 0, which the conversion takes for an
// entry of the lowest priority.
struct TSTACK;
using PSTACK = TSTACK*;
struct TSTACK {
    PPRVEK1 DNO;
    PPRVEK1 VRCHOL;  // equal to DNO exactly when the stack is empty

    static PSTACK INIT();
    void PUSH(BYTE D);
    // On an empty stack: 0, the sentinel's DATA, and the sentinel stays.
    BYTE POP();
    BOOLEAN EMPTY() const;
    // Frees every node, the sentinel and the stack itself.
    void DONE();
};

// One list node: a token.
struct TPRVSEZNAM;
using PPRVSEZNAM = TPRVSEZNAM*;
struct TPRVSEZNAM {
    BYTE POLOZKA;      // token kind
    LONGINT HODNOTA;   // the number, the operator code, or 255 for a bracket
    PPRVSEZNAM DALSI;  // toward the end of the list; null in the last node

    static PPRVSEZNAM INIT(BYTE P, LONGINT H);
};

// A list of tokens, the first appended at its front. It keeps no pointer to
// its last node, so appending and removing from the back walk the list.
struct TSEZNAM;
using PSEZNAM = TSEZNAM*;
struct TSEZNAM {
    PPRVSEZNAM PRVEK;  // the first node; null when the list is empty

    static PSEZNAM INIT();
    void VLOZ(BYTE P, LONGINT H);
    // Remove the first or the last node and deliver its kind and value. On
    // an empty list they deliver nothing and leave P and H as they were.
    void ODSTRAN(BYTE& P, LONGINT& H);
    void RODSTRAN(BYTE& P, LONGINT& H);
    // Frees every node and the list itself.
    void DONE();
};

// The tokens of one line, in the order in which they stand in it. The
// caller owns the list.
PSEZNAM PREVOD(std::string VYRAZ);

// The postfix sequence of one line: operands and operators only. Null when
// the line is no complete expression: no value at all, an operator that
// lacks an operand, or a bracket without its partner. The caller owns the
// list.
PSEZNAM RPZ(std::string VSTUP);

// A op B in 32 bits, wrapping; division truncates toward zero and a zero
// divisor stops the program with run-time error 200.
LONGINT PROVED(LONGINT A, LONGINT B, BYTE O);

// Removes the last complete expression from the end of a postfix list from
// RPZ and returns its value; tokens before it stay in the list.
LONGINT VYCISLI(PSEZNAM PP);

}  // namespace exprval
