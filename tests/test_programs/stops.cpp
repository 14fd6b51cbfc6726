// A program that stops in the way its input names, for the tests of the
// run-time error stop, the report and the exit codes.

// The aborts are the program's own, whatever the build's type.
#undef NDEBUG
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string_view>

#include <conrt/conrt.hpp>

#include "stops.hpp"

using namespace conrt;

volatile LONGINT zero = 0;
volatile double real_zero = 0.0;
volatile double huge = 1.0e308;
volatile bool forever = true;
char* volatile block;
LONGINT* volatile not_from_the_heap;

[[gnu::noinline]] LONGINT ENDLESS(LONGINT depth)  // never compiled into itself: a frame per call
{
    volatile char frame[64];
    frame[0] = static_cast<char>(depth);
    return forever ? ENDLESS(depth + 1) + frame[0] : 0;
}

// Always inlined, so that a stop in REMAINDER lies in the code of STOP, as
// REMAINDER's and HALVE's lines in the back-trace show. A remainder, not a
// quotient, so that it shares no division with integer_division.
[[gnu::always_inline]] inline void REMAINDER(LONGINT of) { write_int(1000 % of); }

[[gnu::always_inline]] inline void HALVE(LONGINT of) { REMAINDER(of / 2); }

// Kept out of STOP, so that the back-trace of an exception no handler
// takes starts here, where it was thrown: 0 throws a number, 1 an exception
// with a text, 2 one whose text is empty.
[[gnu::noinline]] void THROW(LONGINT how)
{
    if (how == 2) throw std::runtime_error("");
    if (how == 1) throw std::runtime_error("the stop was asked for");
    throw how;
}

// More than any heap has room for, and the largest request of all.
volatile std::size_t too_much = std::size_t(1) << 60;
volatile std::size_t largest = SIZE_MAX;

struct alignas(64) Wide {
    char bytes[64];
};
Wide* volatile wide;

struct Vast {
    char bytes[std::size_t(1) << 60];
};
Vast* volatile vast;

void STOP(LONGINT how)
{
    using enum Stop;
    switch (static_cast<Stop>(how)) {
    case error_200: run_error(division_by_zero); break;
    case integer_division: write_int(10 / zero); break;
    case real_division: write_real(1.0 / real_zero); break;
    case real_overflow: write_real(huge * 10.0); break;
    case invalid_real: write_real(real_zero / real_zero); break;
    case root_of_negative: write_real(std::sqrt(-1.0 + real_zero)); break;
    case nil_pointer: write_int(*static_cast<volatile LONGINT*>(nullptr)); break;
    case endless_recursion: write_int(ENDLESS(0)); break;
    case heap_exhausted:
        for (;;) block = new char[1 << 20];
    case foreign_delete: {
        static LONGINT global;
        not_from_the_heap = &global;
        delete not_from_the_heap;
        break;
    }
    case halt: halt_program(1); break;
    case missing_file: {
        RecordFile f;
        assign(f, "missing.dat");
        reset(f, 4);
        break;
    }
    case echo_lines: {
        // Echoes typed lines until an empty one.
        for (std::string line = read_text_line(); !line.empty(); line = read_text_line()) {
            skip_line();
            write_text(line);
            write_newline();
        }
        break;
    }
    case output_then_error:
        // Much output, then a stop: on a file or pipe both streams pass on
        // full buffers only.
        for (int i = 0; i < 1000; ++i) write_text("0123456789");
        run_error(division_by_zero);
    case trap: __builtin_trap();
    case inlined_division: HALVE(zero); break;
    case nothrow_new: {
        // A refused nothrow new, of a single object, an array and an array
        // of an over-aligned type, gives nullptr and the program goes on.
        vast = new (std::nothrow) Vast;
        write_text(vast == nullptr ? "null " : "block ");
        block = new (std::nothrow) char[too_much];
        write_text(block == nullptr ? "null " : "block ");
        wide = new (std::nothrow) Wide[too_much / sizeof(Wide)];
        write_text(wide == nullptr ? "null " : "block ");
        // So does each form asked for one of the largest sizes: with the
        // heap's own header added, such a size would pass the largest there
        // is and come round to a small block.
        bool all_null = true;
        for (std::size_t less = 0; less < 256; ++less) {
            const std::size_t size = largest - less;
            const std::align_val_t a{alignof(Wide)};
            void* const got[] = {
                operator new(size, std::nothrow),
                operator new[](size, std::nothrow),
                operator new(size, a, std::nothrow),
                operator new[](size, a, std::nothrow),
            };
            for (void* p : got) all_null = all_null && p == nullptr;
        }
        write_text(all_null ? "null " : "block ");
        // An over-aligned block lies at its alignment and goes back to the
        // heap.
        wide = new Wide;
        write_text(reinterpret_cast<std::uintptr_t>(wide) % alignof(Wide) == 0 ? "aligned" : "misaligned");
        write_newline();
        delete wide;
        break;
    }
    case aligned_heap_exhausted: wide = new Wide[too_much / sizeof(Wide)]; break;
    case vast_object: vast = new Vast; break;
    case largest_request: block = new char[largest]; break;
    case prompt_then_error: write_text("x = "); run_error(division_by_zero);
    case abort_after_output: write_text("aborted"); std::abort();
    case failed_assert:
        write_text("asserted");
        assert(zero != 0);
        break;
    case uncaught_exception:
        write_text("thrown");
        THROW(1);
        break;
    case uncaught_other_throw:
        write_text("thrown");
        THROW(0);
        break;
    case uncaught_empty_text:
        write_text("thrown");
        THROW(2);
        break;
    case uncaught_rethrow:
        // Caught here and thrown on, with no handler further out: the
        // back-trace starts here, at the rethrow.
        write_text("thrown");
        try {
            THROW(1);
        } catch (...) {
            throw;
        }
        break;
    case return_from_main: break;
    case coloured_picture:
        // Two rows in colours at the top of the window, the first of them
        // written last, then a wait for a key with the cursor hidden inside
        // them.
        clear_screen();
        move_cursor(1, 2);
        set_text_attribute(colours(yellow, blue));
        write_text("yellow on blue");
        move_cursor(1, 1);
        set_text_attribute(colours(light_green, black));
        write_text("light green");
        hide_cursor();
        move_cursor(3, 2);
        wait_key();
        set_text_attribute(colours(light_gray, black));
        show_cursor();
        move_cursor(1, 4);
        break;
    case invisible_then_error:
        // Black on black with the cursor hidden, then a stop.
        set_text_attribute(colours(black, black));
        hide_cursor();
        write_text("unseen");
        run_error(division_by_zero);
    case screen_dialogue:
        // The dialogue of a screen-mode program, for the tests of the
        // screen, the line editor and the key wait: the screen cleared, a
        // prompt, a number, that many rows (more than 1000 are refused),
        // and a wait for a key; a number of 0 or less ends it.
        for (;;) {
            clear_screen();
            write_text("počet řádků (<=0 konec): "_cp852);
            const LONGINT rows = read_int();
            skip_line();
            if (rows <= 0) break;
            if (rows <= 1000) {
                for (LONGINT r = 1; r <= rows; ++r) {
                    write_text("řádek "_cp852);
                    write_int(r);
                    write_newline();
                }
            } else {
                write_text("nejvýš 1000 řádků"_cp852);
                write_newline();
            }
            write_text("klávesa..."_cp852);
            write_newline();
            wait_key();
        }
        break;
    case wait_after_output: {
        // Output held in the buffer while the program waits for a line;
        // the file "ready" says that it waits.
        write_text("waiting");
        RecordFile ready;
        assign(ready, "ready");
        rewrite(ready, 4);
        close(ready);
        read_int();
        break;
    }
    case hold_file: {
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
    case ieee_results: {
        // IEEE results inside the guards, from the operations themselves
        // and from the library's calls, a guard inside another included;
        // after them a division by zero stops the program again.
        bool ieee;
        {
            IeeeResults outer;
            {
                IeeeResults inner;
                ieee = std::exp(1000.0 + real_zero) == HUGE_VAL && huge * 10.0 == HUGE_VAL;
            }
            ieee = ieee && std::log(real_zero) == -HUGE_VAL && 1.0 / real_zero == HUGE_VAL &&
                   std::isnan(real_zero / real_zero);
        }
        write_text(ieee ? "IEEE " : "no IEEE ");
        write_real(1.0 / real_zero);
        break;
    }
    }
}

// With the argument "screen", in screen mode.
int main(int argc, char** argv)
{
    start(argc > 1 && std::string_view(argv[1]) == "screen" ? Mode::screen : Mode::plain);
    write_text("stop: ");
    LONGINT how = read_int();
    skip_line();
    STOP(how);
    write_text("done");
    write_newline();
    // The exit sequence then runs after the static objects are destroyed.
    if (static_cast<Stop>(how) == Stop::return_from_main) return 0;
    end_program();
}
