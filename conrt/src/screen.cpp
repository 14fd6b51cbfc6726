#include "program_state.hpp"

namespace conrt {

void enter_screen_mode() {}

}  // namespace conrt
