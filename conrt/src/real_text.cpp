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

constexpr int significant_digits = 15;

// One unit in the last place above the double nearest to 2.2204460493E-16:
// the margin by which a value just short of 1 still counts as 1, and the
// scale of the correction against rounding error.
const double epsilon = std::bit_cast<double>(std::uint64_t{0x3CB00000000189AA});

// Adds 1 to the digit at `position` of the text, carrying to the left past
// nines.
void carry_into(std::string& text, std::size_t position)
{
    while (text[position] == '9') {
        text[position] = '0';
        --position;
    }
    ++text[position];
}

// Appends a digit made by truncation; a value of 10 or more writes its last
// digit and carries into the digit before it.
void append_digit(std::string& text, double value)
{
    auto digit = static_cast<int>(std::trunc(value));
    if (digit >= 10) {
        text += static_cast<char>('0' + digit - 10);
        carry_into(text, text.size() - 2);
    } else {
        text += static_cast<char>('0' + digit);
    }
}

double fraction_part(double value) { return value - std::trunc(value); }

// Appends the digits of the integer part of `magnitude`, the most
// significant first, as many of them as the format has places for, and
// gives how many there are. Beyond the last place the first digit left out
// rounds the ones made.
int append_integer_digits(std::string& text, double magnitude)
{
    // quotients[1] = magnitude, quotients[2] = magnitude / 10, ..., down to a
    // value not above 1, taken from the most significant end. The largest
    // double has 309 integer digits.
    double quotients[310];
    int count = 0;
    for (double quotient = magnitude; quotient > 1 - epsilon; quotient = quotient / 10) quotients[++count] = quotient;
    // The integer part of the quotient at hand less its last digit: the
    // digits made so far, in units of the next place.
    double made = 0;
    int place = count;
    for (; place >= 1 && count - place < significant_digits; --place) {
        append_digit(text, quotients[place] - made);
        made = std::trunc(quotients[place]) * 10;
    }
    if (place >= 1 && std::trunc(quotients[place] - made) >= 5) carry_into(text, text.size() - 1);
    return count;
}

// Scales a fraction 0 < f < 1 by tens until its first digit is significant,
// and gives the power of ten of that digit.
int scale_fraction(double& fraction)
{
    int exponent = -1;
    while (fraction < 0.1 - epsilon) {
        fraction = fraction * 10;
        --exponent;
    }
    return exponent;
}

// Appends `count` digits of a fraction 0 <= f < 1, rounded at the last of
// them; a rounding that reaches 1 carries into the digits before them.
void append_fraction_digits(std::string& text, double fraction, int count)
{
    double scale = 1.0;
    for (int i = 0; i < count; ++i) scale = scale * 10.0;
    const double half_unit = 0.5 / scale;
    fraction = fraction * epsilon + fraction;
    if (fraction >= half_unit) fraction = fraction + half_unit;
    if (std::trunc(fraction) == 1) {
        carry_into(text, text.size() - 1);
        fraction = fraction_part(fraction);
    }
    for (int i = 0; i < count; ++i) {
        fraction = fraction > 1 ? fraction_part(fraction) * 10 : fraction * 10;
        append_digit(text, fraction);
    }
}

// Appends "E", the exponent's sign and its digits, three at least.
void append_exponent(std::string& text, int exponent)
{
    text += 'E';
    text += exponent >= 0 ? '+' : '-';
    std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    text.append(digits.size() < 3 ? 3 - digits.size() : 0, '0');
    text += digits;
}

}  // namespace

std::string real_text(double x)
{
    std::string text;
    if (std::isinf(x)) {
        text = x > 0 ? "+Inf" : "-Inf";
    } else if (std::isnan(x)) {
        text = "Nan";
    } else {
        double magnitude = std::fabs(x);
        text = " 0";  // the sign position and a guard digit that only a carry reaches
        const int integer_digits = append_integer_digits(text, magnitude);
        int exponent = 0;
        if (integer_digits > 0) {
            exponent = integer_digits - 1;
            magnitude = fraction_part(magnitude);
        } else if (magnitude != 0) {
            exponent = scale_fraction(magnitude);
        }
        // With more integer digits than places the integer digits are
        // rounded already.
        if (integer_digits <= significant_digits)
            append_fraction_digits(text, magnitude, significant_digits - integer_digits);
        // A carry into the guard digit makes it the first digit, one power
        // of ten up; otherwise the guard goes.
        if (text[1] == '0') {
            text.erase(1, 1);
        } else {
            ++exponent;
        }
        if (std::signbit(x)) text[0] = '-';
        text.insert(2, 1, '.');
        append_exponent(text, exponent);
    }
    if (text.size() < 22) text.insert(0, 22 - text.size(), ' ');
    return text;
}

}  // namespace conrt
