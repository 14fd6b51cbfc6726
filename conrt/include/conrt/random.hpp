// The pseudo-random generator shared by the programs. It is never seeded by
// a program, so every run draws the same numbers.
#pragma once

#include <conrt/types.hpp>

namespace conrt {

// For n > 0 a number in 0 ... n - 1; always one draw of the generator.
LONGINT random_below(LONGINT n);

}  // namespace conrt
