// A program for the test of the debug information's decoding: routines
// inlined into each other three deep, each at more than one place, one in a
// loop, and a unit of their own for the routines of inlined_calls_other.cpp.

#include "inlined_calls.hpp"

volatile int sink;

int main(int argc, char**)
{
    OUTER(argc);
    LEAF(argc);
    return sink + OTHER(argc);
}
