// exprval's line processing: a line that RPZ accepts gives a postfix list
// of operands and operators only in which every operator finds its two
// operands, and VYCISLI takes the last complete expression from its end
// with the value that a stack evaluation of the list gives.
//
// A zero divisor stops the program (run-time error 200), which would end
// the fuzzing process; the model sees it coming and leaves such a line's
// evaluation out.
//
// The input: the line's bytes.

#include <cstdlib>
#include <string>
#include <vector>

#include "exprval.hpp"

using namespace exprval;

namespace {

struct Value {
    LONGINT value;
    bool divides_by_zero;  // somewhere inside this subexpression
    std::size_t tokens;    // how many tokens make it
};

LONGINT apply(LONGINT a, LONGINT b, BYTE o)
{
    std::int64_t wide = 0;
    switch (o) {
    case PLUS: wide = std::int64_t{a} + b; break;
    case MINUS: wide = std::int64_t{a} - b; break;
    case KRAT: wide = std::int64_t{a} * b; break;
    default: wide = b == 0 ? 0 : std::int64_t{a} / b; break;  // in 64 bits there is no overflow
    }
    return static_cast<LONGINT>(static_cast<std::uint32_t>(wide));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PSEZNAM list = RPZ(std::string(reinterpret_cast<const char*>(data), size));
    if (list == nullptr) return 0;

    std::vector<Value> stack;
    std::size_t length = 0;
    for (PPRVSEZNAM t = list->PRVEK; t != nullptr; t = t->DALSI, ++length) {
        if (t->POLOZKA == OPERAND) {
            stack.push_back({t->HODNOTA, false, 1});
            continue;
        }
        if (t->POLOZKA != OPERATOR_ || t->HODNOTA < PLUS || t->HODNOTA > DELENO) std::abort();
        if (stack.size() < 2) std::abort();  // an operator without its two operands
        Value b = stack.back();
        stack.pop_back();
        Value a = stack.back();
        stack.pop_back();
        auto o = static_cast<BYTE>(t->HODNOTA);
        stack.push_back({apply(a.value, b.value, o), a.divides_by_zero || b.divides_by_zero || (o == DELENO && b.value == 0),
                         a.tokens + b.tokens + 1});
    }
    if (stack.empty()) std::abort();  // an accepted line holds a value

    const Value& last = stack.back();
    if (!last.divides_by_zero) {
        if (VYCISLI(list) != last.value) std::abort();
        std::size_t left = 0;
        for (PPRVSEZNAM t = list->PRVEK; t != nullptr; t = t->DALSI) ++left;
        if (left != length - last.tokens) std::abort();
    }
    list->DONE();
    return 0;
}
