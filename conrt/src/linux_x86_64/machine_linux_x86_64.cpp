// The POSIX layer's needs of Linux on x86-64: the registers of a signal's
// context and the floating-point traps, which POSIX leaves open.

#include <fenv.h>
#include <ucontext.h>

#include "posix/machine.hpp"

namespace conrt::platform {

FaultRegisters fault_registers(const void* signal_context)
{
    const mcontext_t& regs = static_cast<const ucontext_t*>(signal_context)->uc_mcontext;
    return {static_cast<std::uintptr_t>(regs.gregs[REG_RIP]), static_cast<std::uintptr_t>(regs.gregs[REG_RSP])};
}

void trap_float_exceptions() { feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW); }

}  // namespace conrt::platform
