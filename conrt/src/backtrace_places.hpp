// The routines and program-text places of code addresses, as GCC's
// back-trace library reads them from the program's symbol table and debug
// information. The POSIX and the Windows back-traces both take them from
// here.
#pragma once

#include <backtrace.h>

#include <cstdint>
#include <vector>

#include "platform.hpp"

namespace conrt::platform {

// The library's error callback: what it cannot read stays unknown.
void ignore_backtrace_error(void* data, const char* message, int error);

// The places of the instruction at pc, an address as the debug information
// gives it: the innermost inlined routine first, then each routine it was
// inlined into, out to the one that holds the code. One unknown place when
// nothing is known of it, or when there is no state.
std::vector<CodePlace> backtrace_places(backtrace_state* state, std::uintptr_t pc);

}  // namespace conrt::platform
