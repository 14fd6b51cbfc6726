// The default real format: sign position, one digit, ".", 14 digits, "E",
// exponent sign and three exponent digits. The digits are made by repeated
// division and multiplication in double arithmetic, with a small correction
// against rounding error, exactly as the format has always made them; they
// are not those of a correctly rounding conversion.

#include <bit>
#include <cmath>
#include <cstdint>

#include <conrt/text_io.hpp>

namespace conrt {

namespace {

// One unit in the last place above the double nearest to 2.2204460493E-16.
const double c = std::bit_cast<double>(std::uint64_t{0x3CB00000000189AA});

// Adds 1 to the digit at position k of t, carrying to the left past nines.
void carry_into(std::string& t, std::size_t k)
{
    while (t[k] == '9') {
        t[k] = '0';
        --k;
    }
    ++t[k];
}

// Appends a digit made by truncation; a value of 10 or more writes its last
// digit and carries into the digit before it.
void append_digit(std::string& t, double v)
{
    auto digit = static_cast<int>(std::trunc(v));
    if (digit >= 10) {
        t += static_cast<char>('0' + digit - 10);
        carry_into(t, t.size() - 2);
    } else {
        t += static_cast<char>('0' + digit);
    }
}

double frac(double y) { return y - std::trunc(y); }

}  // namespace

std::string real_text(double x)
{
    std::string t;
    if (std::isinf(x)) {
        t = x > 0 ? "+Inf" : "-Inf";
    } else if (std::isnan(x)) {
        t = "Nan";
    } else {
        const bool neg = std::signbit(x);
        double d = std::fabs(x);
        t = " 0";  // the sign position and a guard digit that only a carry reaches
        int e = 0;
        int p = 15;

        // Integer digits: x[1] = d, x[2] = d / 10, ..., down to a value not
        // above 1, taken from the most significant end.
        double xs[310];
        int n = 0;
        for (double y = d; y > 1 - c; y = y / 10) xs[++n] = y;
        if (n > 0) {
            e = n - 1;
            double r = 0;
            int k = n;
            for (; k >= 1 && p > 0; --k) {
                append_digit(t, xs[k] - r);
                --p;
                r = std::trunc(xs[k]) * 10;
            }
            if (k >= 1) {
                // More than 15 integer digits: round at the first one left out.
                p = -1;
                if (std::trunc(xs[k] - r) >= 5) carry_into(t, t.size() - 1);
            }
        }
        if (d > 1 - c) d = frac(d);
        if (n == 0 && d != 0) {
            while (d < 0.1 - c) {
                d = d * 10;
                --e;
            }
            --e;
        }
        if (p >= 0) {
            double f = 1.0;
            for (int i = 0; i < p; ++i) f = f * 10.0;
            const double h = 0.5 / f;
            d = d * c + d;
            if (d >= h) d = d + h;
            if (std::trunc(d) == 1) {
                carry_into(t, t.size() - 1);
                d = frac(d);
            }
            for (int i = 0; i < p; ++i) {
                d = d > 1 ? frac(d) * 10 : d * 10;
                append_digit(t, d);
            }
        }
        if (t[1] == '0') {
            t.erase(1, 1);
        } else {
            ++e;
        }
        if (neg) t[0] = '-';
        t.insert(2, 1, '.');
        t += 'E';
        t += e >= 0 ? '+' : '-';
        std::string digits = std::to_string(e < 0 ? -e : e);
        t.append(digits.size() < 3 ? 3 - digits.size() : 0, '0');
        t += digits;
    }
    if (t.size() < 22) t.insert(0, 22 - t.size(), ' ');
    return t;
}

}  // namespace conrt
