// The POSIX layer's needs of Linux on x86-64: the registers of a signal's
// context, and the floating-point traps (glibc's), which POSIX leaves open.
// Its constants are in system_facts.hpp.

#include <fenv.h>
#include <ucontext.h>

#include "platform.hpp"
#include "posix/machine.hpp"

namespace conrt::platform {

FaultRegisters fault_registers(const void* signal_context)
{
    const mcontext_t& regs = static_cast<const ucontext_t*>(signal_context)->uc_mcontext;
    return {static_cast<std::uintptr_t>(regs.gregs[REG_RIP]), static_cast<std::uintptr_t>(regs.gregs[REG_RSP])};
}

bool set_float_traps(bool on)
{
    constexpr int traps = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
    bool were_on = (fegetexcept() & traps) != 0;
    feclearexcept(FE_ALL_EXCEPT);
    if (on) {
        feenableexcept(traps);
    } else {
        fedisableexcept(traps);
    }
    return were_on;
}

}  // namespace conrt::platform
