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

// The system's own facts, constants of the header its folder puts on the
// include path:
//   end_signals              the signals whose default action ends the
//                            process, but for the faults that arm_faults
//                            takes, the two it ignores and the real-time
//                            ones (POSIX's range, SIGRTMIN to SIGRTMAX):
//                            POSIX's and the system's own
//   integer_division_traps   whether the processor traps an integer
//   float_exceptions_trap    division by zero, and the floating-point
//                            exceptions that set_float_traps enables;
//                            where one does not, the faults' signal never
//                            comes, and the runtime must find the case
//                            itself to stop with its number
#include "system_facts.hpp"
