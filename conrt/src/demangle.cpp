/*
 * Asks the C++ ABI library for the readable name; its buffer comes from malloc, so free releases
 * it, not delete.
 */
#include "demangle.hpp"

#include <cxxabi.h>

#include <cstdlib>

namespace conrt {

std::string demangled(const std::string& symbol)
{
    int status = 0;
    char* readable = abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status);
    if (status != 0 || readable == nullptr) return symbol;
    std::string result = readable;
    std::free(readable);
    return result;
}

}  // namespace conrt
