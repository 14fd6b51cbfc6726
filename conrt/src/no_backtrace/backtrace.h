// Stands in for GCC's back-trace library where the toolchain has none: it
// makes no state, so every code place stays unknown and the run-time error
// report gives the addresses alone.
#pragma once

#include <cstdint>

struct backtrace_state;

using backtrace_error_callback = void (*)(void* data, const char* message, int error);
using backtrace_full_callback = int (*)(void* data, std::uintptr_t pc, const char* file, int line,
                                        const char* function);
using backtrace_syminfo_callback = void (*)(void* data, std::uintptr_t pc, const char* symbol, std::uintptr_t value,
                                            std::uintptr_t size);

inline backtrace_state* backtrace_create_state(const char*, int, backtrace_error_callback, void*) { return nullptr; }

inline int backtrace_pcinfo(backtrace_state*, std::uintptr_t, backtrace_full_callback, backtrace_error_callback, void*)
{
    return 0;
}

inline int backtrace_syminfo(backtrace_state*, std::uintptr_t, backtrace_syminfo_callback, backtrace_error_callback,
                             void*)
{
    return 0;
}
