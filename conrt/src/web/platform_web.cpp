// The platform layer in a web page, on WebAssembly built with emscripten:
// faults, the memory set aside for the report, the exit and the back-trace.
// Its C library gives the POSIX calls, so input and output are the POSIX
// port's (posix/io_posix.cpp): files live in its in-memory file system, and
// the page's terminal is a terminal device there (the page's side of it,
// with the line discipline and the suspending reads, is platform_web.js),
// so the terminal console runs here unchanged.
//
// WebAssembly has no signals. A trap (integer division by zero,
// out-of-bounds memory, exhausted stack, unreachable code) unwinds every
// frame of the program into the page's script, which hands its number and
// code offset to conrt_web_fault; the report's calls are those of the trap's
// own stack trace. Floating-point operations never trap: they give
// infinities and NaNs.

#include <time.h>
#include <unistd.h>

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>

#include <conrt/errors.hpp>

#include "code_page.hpp"
#include "demangle.hpp"
#include "platform.hpp"
#include "posix/end_signals_posix.hpp"

extern "C" {
// platform_web.js: the run-time error numbers of the traps it tells apart:
// integer division by zero, the exhausted stack, an access out of bounds
// (or through a nil pointer) and any other trap.
void conrt_web_fault_numbers(int division, int stack, int access, int other);

// platform_web.js: the calls of the stack trace of the trap (is_fault), or
// of this moment, from the frame at code offset `from` outward; at most
// `max` of them. Each gives its code offset and its routine's name in
// `names`, each name ended by a 0 byte.
int conrt_web_calls(std::uintptr_t from, bool is_fault, int max, std::uintptr_t* offsets, char* names, int names_size);
}

namespace conrt::platform {

namespace {

void (*fault_stop)(std::uint16_t, std::uintptr_t);

// Heap held from the start for the run-time error report, freed when a
// report begins, so that a report of exhausted memory finds room for its
// text and routine names.
constexpr std::size_t report_memory_size = 64 * 1024;
void* report_memory = nullptr;

}  // namespace

bool arm_faults(void (*on_fault)(std::uint16_t number, std::uintptr_t address))
{
    fault_stop = on_fault;
    conrt_web_fault_numbers(division_by_zero, stack_overflow, access_violation, processor_fault);
    return true;
}

// WebAssembly's operations never trap, so there are no traps to turn on.
bool set_float_traps(bool) { return false; }

// A program in a web page receives no signals.
void arm_end_signals(void (*)()) {}

// No signal lands in a page's program, so no write has one to hold.
void begin_hand_over() {}
void end_hand_over() {}
bool end_signal_held() { return false; }

// Only the page's script walks the frames, and only for a report.
std::uintptr_t caller_of_outermost(const std::uintptr_t*, std::size_t) { return 0; }

bool set_aside_report_memory()
{
    report_memory = std::malloc(report_memory_size);
    return report_memory != nullptr;
}

void give_back_report_memory()
{
    std::free(report_memory);
    report_memory = nullptr;
}

void exit_process(int code) { _exit(code); }

std::uint32_t clock_seed()
{
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    // Nanoseconds since the epoch, both halves kept.
    const auto ns = static_cast<std::uint64_t>(t.tv_sec) * 1000000000u + static_cast<std::uint64_t>(t.tv_nsec);
    return static_cast<std::uint32_t>(ns ^ (ns >> 32));
}

void walk_calls(std::uintptr_t from, bool is_fault, bool (*take)(const Call& call, void* data), void* data)
{
    static std::uintptr_t offsets[most_callers + 1];
    static char names[(most_callers + 1) * 128];
    int count = conrt_web_calls(from, is_fault, most_callers + 1, offsets, names, sizeof names);
    const char* name = names;
    for (int i = 0; i < count; ++i) {
        std::string symbol = name;
        name += symbol.size() + 1;
        CodePlace place;
        place.routine = demangled(symbol);
        if (!take(Call{offsets[i], &place, 1}, data)) break;
    }
}

}  // namespace conrt::platform

// The page's script calls these.
extern "C" {

// A trap's stop: its run-time error number and the code offset of the
// instruction that trapped.
EMSCRIPTEN_KEEPALIVE void conrt_web_fault(int number, std::uintptr_t offset)
{
    conrt::platform::fault_stop(static_cast<std::uint16_t>(number), offset);
}

// The page shows the programs' bytes, and takes typed text for them, by
// the runtime's own code page table: the character of each byte, and the
// one a terminal shows for it in a stream of output, where no byte but
// bell, backspace, tab, line feed and carriage return acts.
EMSCRIPTEN_KEEPALIVE unsigned conrt_web_character(unsigned char b) { return conrt::cp852_to_unicode(b); }
EMSCRIPTEN_KEEPALIVE unsigned conrt_web_shown(unsigned char b) { return conrt::stream_character(b); }
EMSCRIPTEN_KEEPALIVE unsigned char conrt_web_code(unsigned c) { return conrt::unicode_to_cp852(c); }
}
