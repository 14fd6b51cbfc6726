// A program that stops in the way its input names, for the tests of the
// run-time error stop, the report and the exit codes.

#include <cmath>
#include <cstdint>

#include <conrt/conrt.hpp>

using namespace conrt;

volatile LONGINT zero = 0;
volatile double real_zero = 0.0;
volatile double huge = 1.0e308;
volatile bool forever = true;
char* volatile block;
LONGINT* volatile not_from_the_heap;

LONGINT ENDLESS(LONGINT depth)
{
    volatile char frame[64];
    frame[0] = static_cast<char>(depth);
    return forever ? ENDLESS(depth + 1) + frame[0] : 0;
}

// Always inlined, so that a stop in REMAINDER lies in the code of STOP, as
// REMAINDER's and HALVE's lines in the back-trace show. A remainder, not a
// quotient, so that the compiler cannot share the division of case 2.
[[gnu::always_inline]] inline void REMAINDER(LONGINT of) { write_int(1000 % of); }

[[gnu::always_inline]] inline void HALVE(LONGINT of)
{
    REMAINDER(of / 2);
}

void STOP(LONGINT how)
{
    switch (how) {
    case 1: run_error(200); break;
    case 2: write_int(10 / zero); break;
    case 3: write_real(1.0 / real_zero); break;
    case 4: write_real(huge * 10.0); break;
    case 5: write_real(real_zero / real_zero); break;
    case 6: write_real(std::sqrt(-1.0 + real_zero)); break;
    case 7: write_int(*static_cast<volatile LONGINT*>(nullptr)); break;
    case 8: write_int(ENDLESS(0)); break;
    case 9:
        for (;;) block = new char[1 << 20];
    case 10: {
        static LONGINT global;
        not_from_the_heap = &global;
        delete not_from_the_heap;
        break;
    }
    case 11: halt_program(1); break;
    case 12: {
        RecordFile f;
        assign(f, "missing.dat");
        reset(f, 4);
        break;
    }
    case 13: {
        // Echoes typed lines until an empty one.
        for (std::string line = read_text_line(); !line.empty(); line = read_text_line()) {
            skip_line();
            write_text(line);
            write_newline();
        }
        break;
    }
    case 14:
        // Much output, then a stop: on a file or pipe both streams pass on
        // full buffers only.
        for (int i = 0; i < 1000; ++i) write_text("0123456789");
        run_error(200);
    case 16: __builtin_trap();
    case 18: HALVE(zero); break;
    case 15:
        write_text("x = ");
        run_error(200);
    case 17: {
        // Holds the file named on the next line open until the input ends;
        // the file "ready" says that it is held.
        RecordFile held;
        assign(held, read_text_line());
        skip_line();
        rewrite(held, 4);
        RecordFile ready;
        assign(ready, "ready");
        rewrite(ready, 4);
        close(ready);
        while (!read_text_line().empty()) skip_line();
        break;
    }
    }
}

int main()
{
    start(Mode::plain);
    write_text("stop: ");
    LONGINT how = read_int();
    skip_line();
    STOP(how);
    write_text("done");
    write_newline();
    end_program();
}
