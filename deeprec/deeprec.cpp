#include "deeprec.hpp"

namespace deeprec {

using namespace conrt;

std::array<LONGINT, 32000> S;

LONGINT A(LONGINT M, LONGINT N)
{
    write_text("m=");
    write_int(M);
    write_text(" n=");
    write_int(N);
    write_newline();
    if (M == 0) return wrap_add(N, 1);
    if (N == 0) return A(M - 1, 1);
    return A(M - 1, A(M, N - 1));
}

namespace {

// Slots are counted from 1, as the stack grows from its bottom slot 1. A
// computation that would need a slot past the last stops with a range check
// error instead of writing beyond the array.
LONGINT& slot(WORD k)
{
    if (k > S.size()) run_error(range_check);
    return S[k - 1];
}

}  // namespace

LONGINT AT(LONGINT M, LONGINT N)
{
    // Slots 1 ... K - 1 hold the first arguments of the pending calls,
    // outermost first, and slot K the second argument of the innermost:
    // A(S1, A(S2, ... A(S[K-1], S[K]) ...)).
    WORD K;
    slot(1) = M;
    slot(2) = N;
    K = 2;
    while (K > 1) {
        if (slot(K - 1) == 0) {
            // A(0, n) = n + 1, the second argument of the next outer call.
            slot(K - 1) = wrap_add(slot(K), 1);
            K = K - 1;
        } else if (slot(K) == 0) {
            // A(m, 0) = A(m - 1, 1)
            slot(K - 1) = slot(K - 1) - 1;
            slot(K) = 1;
        } else {
            // A(m, n) = A(m - 1, A(m, n - 1)): the pair (m, n) becomes the
            // triple (m - 1, m, n - 1).
            slot(K + 1) = slot(K) - 1;
            slot(K) = slot(K - 1);
            slot(K - 1) = slot(K - 1) - 1;
            K = K + 1;
        }
    }
    return slot(1);
}

}  // namespace deeprec
