// The Ackermann function computed twice: by the recursion of its
// definition, tracing every call, and by a loop over an explicit stack.
#pragma once

#include <array>

#include <conrt/conrt.hpp>

namespace deeprec {

using conrt::LONGINT;
using conrt::WORD;

// The explicit stack of AT; slot k (1 ... 32000) is S[k - 1].
extern std::array<LONGINT, 32000> S;

// Writes one trace line per call, "m=M n=N", as the call begins.
LONGINT A(LONGINT M, LONGINT N);

// The same value without recursion and without output.
LONGINT AT(LONGINT M, LONGINT N);

}  // namespace deeprec
