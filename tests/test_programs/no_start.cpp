// A program that neither calls start nor end_program: it returns from main,
// or stops, in the way its input names, for the tests of the start-up
// before main and of the exit sequence at its return.

#include <cstdlib>

#include <conrt/conrt.hpp>

using namespace conrt;

// A floating-point division, whose trap only armed faults turn into a stop
// (the sanitizer build checks integer divisions itself).
volatile double zero = 0.0;

// The constructor of a static object runs before main, with the streams
// already open.
struct Early {
    Early() { write_text("early, "); }
} early;

int main()
{
    write_text("how: ");
    LONGINT how = read_int();
    skip_line();
    // Less than a buffer's worth, so that on a pipe it all waits for the end.
    for (int i = 0; i < 3; ++i) {
        write_int(how);
        write_newline();
    }
    if (how == 1) write_real(1.0 / zero);
    if (how == 2) return 3;
    if (how == 3) std::exit(4);
    write_text("returned");
    write_newline();
    return 0;
}
