// The routines the program of inlined calls nests in each other.
#pragma once

extern volatile int sink;

[[gnu::always_inline]] inline void LEAF(int x)
{
    sink = x * 3;
}

[[gnu::always_inline]] inline void MIDDLE(int x)
{
    for (int i = 0; i < x; ++i) {
        LEAF(i);
        if (sink > 100) break;
    }
    LEAF(x + 1);
}

[[gnu::always_inline]] inline void OUTER(int x)
{
    MIDDLE(x);
    sink = sink + 1;
    MIDDLE(x * 2);
}

int OTHER(int x);
