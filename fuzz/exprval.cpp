// exprval's line processing: a line that RPZ accepts gives a postfix list
// of operands and operators only in which every operator finds its two
// operands, and VYCISLI takes the last complete expression from its end
// with the value that a stack evaluation of the list gives. A line whose
// tokens make one well-formed infix expression has the value that an
// evaluation of those tokens by their grammar gives: * and / before + and
// -, each group from the left, brackets of any shape first.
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

// The tokens of PREVOD as an infix expression, evaluated by recursive
// descent: expression = term {(+|-) term}, term = factor {(*|/) factor},
// factor = operand | opening bracket expression closing bracket.
class Infix {
public:
    explicit Infix(PSEZNAM tokens)
    {
        for (PPRVSEZNAM t = tokens->PRVEK; t != nullptr; t = t->DALSI) tokens_.push_back(t);
    }

    // False when the tokens are not one expression, or one divides by zero.
    bool value(LONGINT& v)
    {
        v = expression();
        return ok_ && next_ == tokens_.size();
    }

private:
    bool is(BYTE kind, LONGINT code = -1) const
    {
        return next_ < tokens_.size() && tokens_[next_]->POLOZKA == kind &&
               (code < 0 || tokens_[next_]->HODNOTA == code);
    }

    LONGINT expression()
    {
        LONGINT v = term();
        while (ok_ && (is(OPERATOR_, PLUS) || is(OPERATOR_, MINUS))) {
            auto o = static_cast<BYTE>(tokens_[next_++]->HODNOTA);
            v = apply(v, term(), o);
        }
        return v;
    }

    LONGINT term()
    {
        LONGINT v = factor();
        while (ok_ && (is(OPERATOR_, KRAT) || is(OPERATOR_, DELENO))) {
            auto o = static_cast<BYTE>(tokens_[next_++]->HODNOTA);
            LONGINT b = factor();
            if (o == DELENO && b == 0) ok_ = false;
            v = apply(v, b, o);
        }
        return v;
    }

    LONGINT factor()
    {
        if (is(OPERAND)) return tokens_[next_++]->HODNOTA;
        if (!is(LEVAZAVORKA)) {
            ok_ = false;
            return 0;
        }
        ++next_;
        LONGINT v = expression();
        if (!is(PRAVAZAVORKA)) ok_ = false;
        ++next_;
        return v;
    }

    std::vector<PPRVSEZNAM> tokens_;
    std::size_t next_ = 0;
    bool ok_ = true;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string line(reinterpret_cast<const char*>(data), size);
    PSEZNAM list = RPZ(line);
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
        stack.push_back({apply(a.value, b.value, o),
                         a.divides_by_zero || b.divides_by_zero || (o == DELENO && b.value == 0),
                         a.tokens + b.tokens + 1});
    }
    if (stack.empty()) std::abort();  // an accepted line holds a value

    PSEZNAM tokens = PREVOD(line);
    LONGINT infix = 0;
    const bool well_formed = Infix(tokens).value(infix);
    tokens->DONE();

    const Value& last = stack.back();
    if (!last.divides_by_zero) {
        LONGINT value = VYCISLI(list);
        if (value != last.value) std::abort();
        if (well_formed && (value != infix || last.tokens != length)) std::abort();
        std::size_t left = 0;
        for (PPRVSEZNAM t = list->PRVEK; t != nullptr; t = t->DALSI) ++left;
        if (left != length - last.tokens) std::abort();
    }
    list->DONE();
    return 0;
}
