// The sine of k * pi for k = 1 ... 20, each summed from its power series
// until a term is no longer above EPS. For small k the printed values are
// tiny residues near zero; for large k the cancellation of huge terms
// dominates and the values grow to thousands and billions.

#include <cmath>

#include <conrt/conrt.hpp>

using namespace conrt;

const REAL EPS = 1.0E-5;
const REAL PI = 3.141592653589793;

LONGINT I;

REAL SINUS(REAL X)
{
    LONGINT K = 0;
    REAL S = 0.0;
    REAL AK = X;
    // A term equal to EPS, or a term that is not a number, ends the sum.
    while (std::fabs(AK) > EPS) {
        S = S + AK;
        K = K + 1;
        AK = ((-AK) * X) * X / REAL(2 * K + 1) / REAL(2 * K);
    }
    return S;
}

int main()
{
    start(Mode::plain);
    for (I = 1; I <= 20; ++I) {
        write_text("sin(");
        write_int(I);
        write_text("*PI) = ");
        write_real(SINUS(REAL(I) * PI));
        write_newline();
    }
    end_program();
}
