// What the POSIX port's writes share with its handler of the ending
// signals (platform_posix.cpp).
#pragma once

namespace conrt::platform {

// Whether an ending signal landed in a hand-over and waits for its end
// (begin_hand_over in platform.hpp): a write that waits gives up then.
bool end_signal_held();

}  // namespace conrt::platform
