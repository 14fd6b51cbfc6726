#include "exprval.hpp"

#include <cstdint>
#include <string_view>
#include <utility>

namespace exprval {

using namespace conrt;

// ---------------------------------------------------------------- the stack

PPRVEK1 TPRVEK1::INIT(BYTE D) { return new TPRVEK1{D, nullptr}; }

PSTACK TSTACK::INIT()
{
    PSTACK S = new TSTACK{};
    S->DNO = TPRVEK1::INIT(0);
    S->VRCHOL = S->DNO;
    return S;
}

void TSTACK::PUSH(BYTE D)
{
    PPRVEK1 N = TPRVEK1::INIT(D);
    N->DALSI = VRCHOL;
    VRCHOL = N;
}

BYTE TSTACK::POP()
{
    if (EMPTY()) return DNO->DATA;
    PPRVEK1 STARY = VRCHOL;
    BYTE D = STARY->DATA;
    VRCHOL = STARY->DALSI;
    delete STARY;
    return D;
}

// By node identity, not by value: a pushed 0 is an ordinary entry.
BOOLEAN TSTACK::EMPTY() const { return VRCHOL == DNO; }

void TSTACK::DONE()
{
    while (!EMPTY()) POP();
    delete DNO;
    delete this;
}

// ----------------------------------------------------------------- the list

PPRVSEZNAM TPRVSEZNAM::INIT(BYTE P, LONGINT H) { return new TPRVSEZNAM{P, H, nullptr}; }

PSEZNAM TSEZNAM::INIT() { return new TSEZNAM{nullptr}; }

void TSEZNAM::VLOZ(BYTE P, LONGINT H)
{
    PPRVSEZNAM N = TPRVSEZNAM::INIT(P, H);
    if (PRVEK == nullptr) {
        PRVEK = N;
        return;
    }
    PPRVSEZNAM POSLEDNI = PRVEK;
    while (POSLEDNI->DALSI != nullptr) POSLEDNI = POSLEDNI->DALSI;
    POSLEDNI->DALSI = N;
}

void TSEZNAM::ODSTRAN(BYTE& P, LONGINT& H)
{
    if (PRVEK == nullptr) return;
    PPRVSEZNAM PRVNI = PRVEK;
    PRVEK = PRVNI->DALSI;
    P = PRVNI->POLOZKA;
    H = PRVNI->HODNOTA;
    delete PRVNI;
}

void TSEZNAM::RODSTRAN(BYTE& P, LONGINT& H)
{
    if (PRVEK == nullptr) return;
    PPRVSEZNAM POSLEDNI;
    if (PRVEK->DALSI == nullptr) {
        POSLEDNI = PRVEK;
        PRVEK = nullptr;
    } else {
        PPRVSEZNAM PREDPOSLEDNI = PRVEK;
        while (PREDPOSLEDNI->DALSI->DALSI != nullptr) PREDPOSLEDNI = PREDPOSLEDNI->DALSI;
        POSLEDNI = PREDPOSLEDNI->DALSI;
        PREDPOSLEDNI->DALSI = nullptr;
    }
    P = POSLEDNI->POLOZKA;
    H = POSLEDNI->HODNOTA;
    delete POSLEDNI;
}

void TSEZNAM::DONE()
{
    BYTE P;
    LONGINT H;
    while (PRVEK != nullptr) ODSTRAN(P, H);
    delete this;
}

// ------------------------------------------------------------ the tokenizer

namespace {

// The characters an expression is made of; the removal pass keeps these
// and nothing else.
const std::string_view ZNAKY = "()*+-/0123456789[]{}";

BOOLEAN CISLICE(char C) { return C >= '0' && C <= '9'; }

// A literal within the 64-bit range keeps its low 32 bits; one beyond it
// counts as 0.
LONGINT HODNOTA_LITERALU(std::string_view TMPSTR)
{
    std::int64_t V;
    if (!number_value(TMPSTR, V)) return 0;
    return static_cast<LONGINT>(V);
}

}  // namespace

PSEZNAM PREVOD(std::string VYRAZ)
{
    // Removal pass, on this copy only. One sweep, so a line full of blanks
    // costs no more than its length.
    std::erase_if(VYRAZ, [](char C) { return ZNAKY.find(C) == std::string_view::npos; });

    // Token pass. INDEX is as wide as the text, so a line of any length is
    // read to its end.
    PSEZNAM TMPSEZNAM = TSEZNAM::INIT();
    std::size_t INDEX = 0;
    // The next literal is negative. A sign waits for the next literal
    // across brackets, "*" and "/"; of several signs the last one decides.
    BOOLEAN ZAPORNE = false;
    while (INDEX < VYRAZ.size()) {
        // A "+" or "-" right after a digit is an operator, anywhere else a
        // sign. The removed characters no longer stand between them.
        BOOLEAN ZA_CISLICI = INDEX > 0 && CISLICE(VYRAZ[INDEX - 1]);
        switch (VYRAZ[INDEX]) {
        case '(':
        case '[':
        case '{': TMPSEZNAM->VLOZ(LEVAZAVORKA, 255); break;
        case ')':
        case ']':
        case '}': TMPSEZNAM->VLOZ(PRAVAZAVORKA, 255); break;
        case '*': TMPSEZNAM->VLOZ(OPERATOR_, KRAT); break;
        case '/': TMPSEZNAM->VLOZ(OPERATOR_, DELENO); break;
        case '+':
            if (ZA_CISLICI) TMPSEZNAM->VLOZ(OPERATOR_, PLUS);
            ZAPORNE = false;
            break;
        case '-':
            if (ZA_CISLICI) {
                TMPSEZNAM->VLOZ(OPERATOR_, MINUS);
                ZAPORNE = false;
            } else {
                ZAPORNE = true;
            }
            break;
        default: {
            // A digit: the literal is the whole run of digits from here.
            std::size_t KONEC = INDEX;
            while (KONEC < VYRAZ.size() && CISLICE(VYRAZ[KONEC])) ++KONEC;
            std::string TMPSTR = ZAPORNE ? "-" : "";
            TMPSTR.append(VYRAZ, INDEX, KONEC - INDEX);
            TMPSEZNAM->VLOZ(OPERAND, HODNOTA_LITERALU(TMPSTR));
            ZAPORNE = false;
            INDEX = KONEC;
            continue;
        }
        }
        ++INDEX;
    }
    return TMPSEZNAM;
}

// ------------------------------------------------- conversion to postfix

namespace {

const BYTE PRIPLUS = 1;
const BYTE PRIMINUS = 1;
const BYTE PRIKRAT = 2;
const BYTE PRIDELENO = 2;
const BYTE PRIZAVORKA = 0;

// A stack entry holds an operator code in its high four bits and its
// priority in the low four. An opening bracket waits as 32; MINUS waits as
// 33, with the same high bits, so entries are compared as whole bytes.
const BYTE ZAVORKA = LEVAZAVORKA * 16 + PRIZAVORKA;

BYTE PRIORITA_OPERATORU(LONGINT O)
{
    switch (O) {
    case PLUS: return PRIPLUS;
    case MINUS: return PRIMINUS;
    case KRAT: return PRIKRAT;
    default: return PRIDELENO;
    }
}

}  // namespace

PSEZNAM RPZ(std::string VSTUP)
{
    PSTACK STACK = TSTACK::INIT();
    PSEZNAM VYSTUP = TSEZNAM::INIT();
    PSEZNAM TMP = PREVOD(std::move(VSTUP));
    BYTE POLOZKA;
    LONGINT HODNOTA;
    BYTE PRIORITA;
    BYTE DATA;

    // CHYBA: the line is no complete expression. A number or a closing
    // bracket must stand right before every operator, every closing bracket
    // and the end of the line (ZA_HODNOTOU). With that, and with brackets
    // that pair up, every operator of the postfix list finds its two
    // operands, and the evaluation never runs out of tokens.
    BOOLEAN CHYBA = false;
    BOOLEAN ZA_HODNOTOU = false;

    while (!CHYBA && TMP->PRVEK != nullptr) {
        TMP->ODSTRAN(POLOZKA, HODNOTA);
        switch (POLOZKA) {
        case OPERAND:
            VYSTUP->VLOZ(POLOZKA, HODNOTA);
            ZA_HODNOTOU = true;
            break;
        case OPERATOR_:
            if (!ZA_HODNOTOU) CHYBA = true;
            // Every waiting operator of the same or a higher priority is
            // applied first, so operators of equal priority group to the
            // left. An opening bracket (priority 0) stops the release, and
            // so does the bottom: the sentinel reads 0.
            PRIORITA = PRIORITA_OPERATORU(HODNOTA);
            while (!STACK->EMPTY() && STACK->VRCHOL->DATA % 16 >= PRIORITA) {
                DATA = STACK->POP();
                VYSTUP->VLOZ(OPERATOR_, DATA / 16);
            }
            STACK->PUSH(static_cast<BYTE>(HODNOTA * 16 + PRIORITA));
            ZA_HODNOTOU = false;
            break;
        case LEVAZAVORKA:
            STACK->PUSH(ZAVORKA);
            ZA_HODNOTOU = false;
            break;
        case PRAVAZAVORKA:
            if (!ZA_HODNOTOU) CHYBA = true;
            // Any closing bracket closes the most recent opening bracket;
            // with none left the bottom is reached, which is never popped.
            for (;;) {
                if (STACK->EMPTY()) {
                    CHYBA = true;
                    break;
                }
                DATA = STACK->POP();
                if (DATA == ZAVORKA) break;
                VYSTUP->VLOZ(OPERATOR_, DATA / 16);
            }
            break;
        }
    }
    if (!ZA_HODNOTOU) CHYBA = true;

    // The operators still waiting, the most recent first. An opening
    // bracket among them was never closed.
    while (!CHYBA && !STACK->EMPTY()) {
        DATA = STACK->POP();
        if (DATA == ZAVORKA) CHYBA = true;
        else VYSTUP->VLOZ(OPERATOR_, DATA / 16);
    }

    TMP->DONE();
    STACK->DONE();
    if (CHYBA) {
        VYSTUP->DONE();
        return nullptr;
    }
    return VYSTUP;
}

// ------------------------------------------------------------ evaluation

LONGINT PROVED(LONGINT A, LONGINT B, BYTE O)
{
    switch (O) {
    case PLUS: return wrap_add(A, B);
    case MINUS: return wrap_sub(A, B);
    case KRAT: return wrap_mul(A, B);
    default:  // DELENO
        if (B == 0) run_error(division_by_zero);
        // The one quotient beyond 32 bits, -2147483648 div -1, wraps back
        // to -2147483648; C++ division would overflow there.
        if (B == -1) return wrap_sub(0, A);
        return A / B;  // truncated toward zero
    }
}

LONGINT VYCISLI(PSEZNAM PP)
{
    BYTE P = OPERAND;
    LONGINT H = 0;
    PP->RODSTRAN(P, H);
    if (P == OPERAND) return H;
    // The right operand ends right before the operator, so it is taken
    // first; the left one ends before it.
    LONGINT B = VYCISLI(PP);
    LONGINT A = VYCISLI(PP);
    return PROVED(A, B, static_cast<BYTE>(H));
}

}  // namespace exprval
