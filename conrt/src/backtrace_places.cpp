#include "backtrace_places.hpp"

#include "demangle.hpp"

namespace conrt::platform {

namespace {

// backtrace_pcinfo calls this once for each routine whose code the address
// is in, innermost first: an inlined routine, then the routine it was
// inlined into, on out to the one that was called.
int take_place(void* data, std::uintptr_t, const char* file, int line, const char* function)
{
    auto& places = *static_cast<std::vector<CodePlace>*>(data);
    CodePlace place;
    if (function != nullptr) place.routine = demangled(function);
    if (file != nullptr) place.file = file;
    place.line = line;
    places.push_back(place);
    return 0;
}

void take_symbol(void* data, std::uintptr_t, const char* symbol, std::uintptr_t, std::uintptr_t)
{
    auto& place = *static_cast<CodePlace*>(data);
    if (symbol != nullptr) place.routine = demangled(symbol);
}

}  // namespace

void ignore_backtrace_error(void*, const char*, int) {}

std::vector<CodePlace> backtrace_places(backtrace_state* state, std::uintptr_t pc)
{
    if (state == nullptr) return {CodePlace{}};
    std::vector<CodePlace> places;
    backtrace_pcinfo(state, pc, take_place, ignore_backtrace_error, &places);
    if (places.empty()) places.emplace_back();
    // Code without line information still has its routine in the symbol table.
    if (places.size() == 1 && places[0].routine.empty())
        backtrace_syminfo(state, pc, take_symbol, ignore_backtrace_error, &places[0]);
    return places;
}

}  // namespace conrt::platform
