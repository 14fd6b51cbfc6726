// Routine names as the program's text reads them, for the back-trace.
#pragma once

#include <string>

namespace conrt {

// The readable form of a routine's symbol ("VYRES(int)" for "_Z5VYRESi");
// a name that is not mangled comes back as it is.
std::string demangled(const std::string& symbol);

}  // namespace conrt
