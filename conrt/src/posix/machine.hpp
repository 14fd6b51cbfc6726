// What the POSIX layer needs that POSIX leaves to the system and the
// processor: each system on each processor defines these, and
// set_float_traps of platform.hpp, in a folder of its own (linux_x86_64/).
#pragma once

#include <cstdint>

namespace conrt::platform {

// The faulting instruction and the stack pointer of the thread at a fault,
// from the context a signal handler installed with SA_SIGINFO is given.
struct FaultRegisters {
    std::uintptr_t instruction;
    std::uintptr_t stack_pointer;
};
FaultRegisters fault_registers(const void* signal_context);

}  // namespace conrt::platform
