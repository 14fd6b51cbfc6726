#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include <conrt/text_io.hpp>

namespace {

struct RealCase {
    double value;
    const char* text;
};

// Each text is 22 characters: the sign position, then 15 significant digits
// and the exponent. The last two rows are the cases where a correctly
// rounding conversion would give a different last digit.
const RealCase cases[] = {
    {0.0, " 0.00000000000000E+000"},
    {-0.0, "-0.00000000000000E+000"},
    {1.0, " 1.00000000000000E+000"},
    {-1.0, "-1.00000000000000E+000"},
    {0.5, " 5.00000000000000E-001"},
    {0.1, " 1.00000000000000E-001"},
    {123.456, " 1.23456000000000E+002"},
    {2.0 / 3.0, " 6.66666666666667E-001"},
    {1.0E+22, " 1.00000000000000E+022"},
    {std::numeric_limits<double>::max(), " 1.79769313486232E+308"},
    {std::numeric_limits<double>::denorm_min(), " 4.94065645841247E-324"},
    {-2.2165265874486546E-6, "-2.21652658744866E-006"},
    {6.4664973783794245E-6, " 6.46649737837943E-006"},
    // Past 15 integer digits the 16th rounds the 15th: up from 5 on.
    {1234567890123455.0, " 1.23456789012346E+015"},
    {1234567890123454.0, " 1.23456789012345E+015"},
    // A carry into the guard digit makes the text one character longer.
    {9.999999999999998, " 1.000000000000000E+001"},
    {99.99999999999999, " 1.000000000000000E+002"},
    {std::numeric_limits<double>::infinity(), "                  +Inf"},
    {-std::numeric_limits<double>::infinity(), "                  -Inf"},
    {std::numeric_limits<double>::quiet_NaN(), "                   Nan"},
    {-std::numeric_limits<double>::quiet_NaN(), "                   Nan"},
};

TEST(RealText, DefaultFormat)
{
    for (const RealCase& c : cases) {
        EXPECT_EQ(conrt::real_text(c.value), c.text) << "bits " << std::hex << std::bit_cast<std::uint64_t>(c.value);
    }
}

// Every finite value reads sign, digit, ".", 14 digits, "E", sign, 3 digits,
// whatever its magnitude; the powers of ten and their neighbours are where
// the digit making carries and rounds.
TEST(RealText, LayoutAcrossMagnitudes)
{
    for (int e = -320; e <= 308; ++e) {
        double p = std::strtod(("1e" + std::to_string(e)).c_str(), nullptr);
        for (double v :
             {p, std::nextafter(p, 0.0), std::nextafter(p, std::numeric_limits<double>::infinity()), -p * 0.7}) {
            std::string t = conrt::real_text(v);
            ASSERT_TRUE(t.size() == 22 || t.size() == 23) << t;
            std::size_t digits = t.size() - 8;
            EXPECT_TRUE(t[0] == ' ' || t[0] == '-') << t;
            EXPECT_EQ(t[2], '.') << t;
            for (std::size_t i = 3; i < 2 + digits; ++i) EXPECT_TRUE(isdigit(t[i])) << t;
            EXPECT_EQ(t[t.size() - 5], 'E') << t;
            EXPECT_TRUE(t[t.size() - 4] == '+' || t[t.size() - 4] == '-') << t;
        }
    }
}

}  // namespace
