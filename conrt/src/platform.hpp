// The platform layer: everything the runtime asks of the operating system.
// The build picks one port, each in its folder with its own sources.cmake:
//   posix/         POSIX systems: input and output, files, faults and the
//                  back-trace, with terminal/'s console; what POSIX leaves
//                  to the system and the processor (posix/machine.hpp),
//                  and a program's link options, are in a folder for each
//                  pair:
//   linux_x86_64/  Linux on x86-64
//   linux_aarch64/ Linux on AArch64 (ARM64)
//   windows/       Windows on x86-64, with the Win32 console window
//   web/           a web page (emscripten), with posix/'s input and
//                  output and terminal/'s console on the page's terminal
// terminal/ is no port: the console on a terminal and the decoding of the
// key sequences terminals send, which the POSIX and the web ports list.
// Nothing above this layer knows which runs.
// Failure codes are those of errors.hpp, 0 for none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace conrt::platform {

using Handle = std::intptr_t;

// Called once at start, before any file is opened. A standard handle the
// program was started without stays closed to its reads and writes, and no
// file the program opens takes its place.
void hold_standard_handles();

Handle standard_input();
Handle standard_output();

// True when the handle is a terminal (on Windows, the Win32 console), which shows every
// write at once and exchanges characters rather than bytes.
bool is_terminal(Handle h);

// Writes every byte, going on after short writes and waiting while the
// handle cannot take more. Returns 0, or the failure code of the operating
// system's refusal (disk_full when a write is cut short).
std::uint16_t write_all(Handle h, const unsigned char* data, std::size_t n);

// Writes code page 852 bytes to a terminal, as its own characters; of the
// control bytes only bell, backspace, tab, line feed and carriage return
// act, the others show as symbols.
std::uint16_t write_terminal(Handle h, const unsigned char* data, std::size_t n);

// Reads at most n bytes into data, waiting until some arrive, and returns
// how many arrived: 0 at the end of input, which a broken pipe is too. A
// refusal sets `failure`.
std::size_t read(Handle h, unsigned char* data, std::size_t n, std::uint16_t& failure);

// Reads typed characters from a terminal as code page 852 bytes; a character
// the code page lacks arrives as "?".
std::size_t read_terminal(Handle h, unsigned char* data, std::size_t n, std::uint16_t& failure);

enum class Open {
    existing_read,        // an existing file, for reading only
    existing_read_write,  // an existing file, for reading and writing
    create_read_write,    // a new or emptied file, for reading and writing
};

// Opens a file for exclusive use: while it is open no other process can
// open it. Returns 0 and sets h and length, or returns the failure code.
std::uint16_t open_file(const std::string& name, Open how, Handle& h, std::int64_t& length);
std::uint16_t close_file(Handle h);

// Processor faults and floating-point traps (invalid operation, division by
// zero, overflow) call on_fault with their run-time error number and the
// faulting instruction's address. on_fault does not return. Returns false
// when the stack a fault's report runs on cannot be had.
bool arm_faults(void (*on_fault)(std::uint16_t number, std::uintptr_t address));

// Turns the calling thread's floating-point traps on or off, with the flags
// of earlier operations cleared so that none traps late; returns whether
// they were on.
bool set_float_traps(bool on);

// Every other signal whose default action ends the process, and abort,
// calls on_end before the process ends by it, as it would have ended
// without the runtime. A signal the program was started with ignored stays
// ignored, and so do those the runtime ignores itself: a write to a closed
// pipe or past the file size limit is a refused write it reports.
//
// on_end runs inside the signal's handler, which may land at any instant of
// the program's flow, in the middle of any operation of the runtime. It may
// read what the flow publishes for it (volatile sig_atomic_t flags, and
// bytes that count only once a signal fence has passed), write with
// write_all and write_terminal, which take nothing from the heap, and call
// the system's async-signal-safe functions; it takes no memory, no lock and
// no state that the flow may be changing. The process ends when it returns.
//
// On Windows the console's end requests (Ctrl-C, Ctrl-Break, the console
// window closing) take the place of the signals, in both modes: on_end runs
// on the thread the system starts for the request, with the program's own
// thread stopped meanwhile wherever it was, so the same holds.
void arm_end_signals(void (*on_end)());

// The flow marks each write of bytes that on_end would otherwise hand on
// itself (a stream's buffer, the console's collected output) from
// begin_hand_over to end_hand_over: on_end could not know how many of them
// are out, the write being perhaps not yet begun, perhaps over. An ending
// signal that lands there is held, a write that waits (for a pipe's reader,
// say) gives up at it, and end_hand_over ends the process by it, on_end
// finding the bytes gone out. Marks nest.
void begin_hand_over();
void end_hand_over();

// The return address in the caller of the outermost of `routines` (their
// entry addresses) that is running now, or 0 when none of them is.
std::uintptr_t caller_of_outermost(const std::uintptr_t* routines, std::size_t count);

// Memory held from the start for the run-time error report, given back
// when a report begins, so that a report of exhausted memory or stack
// finds room for its text and back-trace. set_aside_report_memory returns
// false when it cannot be had.
bool set_aside_report_memory();
void give_back_report_memory();

[[noreturn]] void exit_process(int code);

// A number from the system's clock that differs from one run to the next:
// the seed of a generator seeded from the clock.
std::uint32_t clock_seed();

// What is known of a code address: routine name, file and line, each empty
// or 0 when unknown.
struct CodePlace {
    std::string routine;
    std::string file;
    int line = 0;
};

// One call the walk found: the code address of its frame, and the routines
// at that address, innermost first: a routine compiled into its caller
// comes before it, with the same address. At least one place, which may be
// unknown.
struct Call {
    std::uintptr_t address;
    const CodePlace* places;
    std::size_t count;
};

// The most callers a run-time error report names, and so the most calls
// beyond the first that a walk finds.
constexpr int most_callers = 257;

// Walks the calls outward from the frame whose code address is `from` (a
// return address, or a faulting instruction when `is_fault`), handing
// `take` the call of `from` itself and then each calling one, at most
// most_callers callers, until `take` returns false or the stack ends; the
// call of `from` alone when no frame on the stack is at `from`. A call's
// places are read only when the walk reaches it, so those of the calls
// after the one `take` declines are never read.
void walk_calls(std::uintptr_t from, bool is_fault, bool (*take)(const Call& call, void* data), void* data);

}  // namespace conrt::platform
