// The integer and real types the programs work with, named as the programs
// name them. Storing a wider value into a narrower type keeps its low bits.
#pragma once

#include <cstdint>

namespace conrt {

using LONGINT = std::int32_t;   // the working integer; arithmetic wraps
using SMALLINT = std::int16_t;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;
using SHORTINT = std::int8_t;
using BOOLEAN = bool;
using REAL = double;            // IEEE 754 double

// Arithmetic on LONGINT that wraps in two's complement, as the programs
// expect, instead of overflowing (which C++ leaves undefined).
constexpr LONGINT wrap_add(LONGINT a, LONGINT b)
{
    return static_cast<LONGINT>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr LONGINT wrap_sub(LONGINT a, LONGINT b)
{
    return static_cast<LONGINT>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
constexpr LONGINT wrap_mul(LONGINT a, LONGINT b)
{
    return static_cast<LONGINT>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

}  // namespace conrt
