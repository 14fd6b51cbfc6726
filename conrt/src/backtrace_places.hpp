// The routines and program-text places of code addresses, as GCC's
// back-trace library reads them from the program's symbol table and debug
// information. The POSIX and the Windows back-traces both take them from
// here. Defined in the header, so that they add no unit of their own to a
// program's debug information: the report reads all of it, in what memory
// a stop for exhausted memory leaves.
#pragma once

#include <backtrace.h>

#include <cstdint>
#include <vector>

#include "demangle.hpp"
#include "platform.hpp"

namespace conrt::platform {

namespace backtrace_callbacks {

// backtrace_pcinfo calls this once for each routine whose code the address
// is in, innermost first: an inlined routine, then the routine it was
// inlined into, on out to the one that was called.
inline int take_place(void* data, std::uintptr_t, const char* file, int line, const char* function)
{
    auto& places = *static_cast<std::vector<CodePlace>*>(data);
    CodePlace place;
    if (function != nullptr) place.routine = demangled(function);
    if (file != nullptr) place.file = file;
    place.line = line;
    places.push_back(place);
    return 0;
}

inline void take_symbol(void* data, std::uintptr_t, const char* symbol, std::uintptr_t, std::uintptr_t)
{
    auto& place = *static_cast<CodePlace*>(data);
    if (symbol != nullptr) place.routine = demangled(symbol);
}

}  // namespace backtrace_callbacks

// The library's error callback: what it cannot read stays unknown.
inline void ignore_backtrace_error(void*, const char*, int) {}

// The places of the instruction at pc, an address as the debug information
// gives it: the innermost inlined routine first, then each routine it was
// inlined into, out to the one that holds the code. One unknown place when
// nothing is known of it, or when there is no state.
inline std::vector<CodePlace> backtrace_places(backtrace_state* state, std::uintptr_t pc)
{
    if (state == nullptr) return {CodePlace{}};
    std::vector<CodePlace> places;
    backtrace_pcinfo(state, pc, backtrace_callbacks::take_place, ignore_backtrace_error, &places);
    if (places.empty()) places.emplace_back();
    // Code without line information still has its routine in the symbol table.
    if (places.size() == 1 && places[0].routine.empty())
        backtrace_syminfo(state, pc, backtrace_callbacks::take_symbol, ignore_backtrace_error, &places[0]);
    return places;
}

}  // namespace conrt::platform
