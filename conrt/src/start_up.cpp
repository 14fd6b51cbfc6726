// A program's start-up: an object of its own, which every program links
// and the tests, fuzz targets and benchmarks do not, so that the runtime
// arms its faults and catches the ending signals only in a program, and
// these start it themselves where they need it.

#ifdef CONRT_MARK_START_UP
#include <cstdio>
#endif

#include "program_state.hpp"

namespace {

// Before the program's first statement and before the constructors of the
// program's own static objects, which may write and read already.
// Priority 101 is the first one left to programs and libraries.
[[gnu::constructor(101)]] void start_program()
{
#ifdef CONRT_MARK_START_UP
    // The test copies say that the runtime's start-up has begun, so that a
    // test tells a crash of the C library's own start-up, which comes
    // before it, from a crash of the runtime's.
    std::fputs("start-up begun\n", stderr);
#endif
    conrt::start_up();
}

}  // namespace
