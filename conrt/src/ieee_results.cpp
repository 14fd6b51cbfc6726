/*
 * Keeps floating-point traps off during the object's lifetime, then restores the earlier setting.
 */
#include <conrt/ieee_results.hpp>

#include "platform.hpp"

namespace conrt {

IeeeResults::IeeeResults() : traps_were_on_(platform::set_float_traps(false)) {}

IeeeResults::~IeeeResults() { platform::set_float_traps(traps_were_on_); }

}  // namespace conrt
