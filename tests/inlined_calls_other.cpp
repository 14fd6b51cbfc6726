/*
 * Gives MIDDLE and LEAF inlined copies outside main's unit.
 */
#include "inlined_calls.hpp"

int OTHER(int x)
{
    MIDDLE(x);
    // With x = 1, LEAF(2) stored 6 last.
    return sink;
}
