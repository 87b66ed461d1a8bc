// SPDX-License-Identifier: MIT
// %e, %E, %g and %G on known cases: the layout of each style, the flags,
// the exact ties of every style under the one rounding rule (half up when
// the printed style keeps a digit after the point, half to even when it
// keeps none), and exactness at any precision.
#include "decimal_reference.hpp"
#include "zq_printf.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Row {
    const char *format;
    double value;
    const char *expected;
};

std::string print(const char *format, double v) {
    std::vector<char> buf(8192);
    int n = zq_snprintf(buf.data(), buf.size(), format, v);
    EXPECT_EQ(n, static_cast<int>(std::strlen(buf.data()))) << format;
    return buf.data();
}

void run_rows(const std::vector<Row> &rows) {
    for (const Row &r : rows)
        EXPECT_EQ(print(r.format, r.value), r.expected) << "'" << r.format << "' of " << r.value;
}

TEST(FloatExpTable, StyleE) {
    run_rows({
        {"%e", 0.0, "0.000000e+00"},
        {"%e", -0.0, "-0.000000e+00"},
        {"%e", 1.0, "1.000000e+00"},
        {"%e", 1e-5, "1.000000e-05"},
        {"%e", 123456789.0, "1.234568e+08"},
        {"%E", 1.5e300, "1.500000E+300"},
        {"%e", DBL_MAX, "1.797693e+308"},
        {"%e", DBL_TRUE_MIN, "4.940656e-324"},
        {"%.0e", 1.0, "1e+00"},
        {"%#.0e", 1.0, "1.e+00"},
        {"%.3e", 9.9996, "1.000e+01"},     // the carry makes a new leading digit
        {"%.2e", 0.000999999, "1.00e-03"}, // in the fraction too
        {"%12.3e", -3.14159, "  -3.142e+00"},
        {"%-12.3e|", 3.14159, "3.142e+00   |"},
        {"%012.3e", -3.14159, "-003.142e+00"},
        {"%+.2e", 5.0, "+5.00e+00"},
        {"% .2e", 5.0, " 5.00e+00"},
        {"%.20e", 0.1, "1.00000000000000005551e-01"},
        {"%.60e", 0.1, "1.000000000000000055511151231257827021181583404541015625000000e-01"},
        {"%e", INFINITY, "inf"},
        {"%E", -INFINITY, "-INF"},
        {"%E", NAN, "NAN"},
        {"%+e", NAN, "+nan"},
        {"%08e", INFINITY, "     inf"},
        {"%-6E|", -INFINITY, "-INF  |"},
    });
}

TEST(FloatExpTable, StyleG) {
    run_rows({
        {"%g", 0.0, "0"},
        {"%#g", 0.0, "0.00000"},
        {"%g", -0.0, "-0"},
        {"%g", 100000.0, "100000"},
        {"%g", 1000000.0, "1e+06"},
        {"%g", 0.0001, "0.0001"},
        {"%g", 0.00001, "1e-05"},
        {"%g", 0.0001234567, "0.000123457"},
        {"%g", 123456789.0, "1.23457e+08"},
        {"%G", 1.5e-10, "1.5E-10"},
        {"%g", 0.1, "0.1"},
        {"%.0g", 0.1, "0.1"}, // a precision of 0 counts as 1
        {"%.17g", 0.1, "0.10000000000000001"},
        {"%.17g", 1e23, "9.9999999999999992e+22"},
        {"%#g", 1.0, "1.00000"},
        {"%#.3g", 100.0, "100."},
        {"%.3g", 100.0, "100"},
        {"%.3g", 1000.0, "1e+03"},
        {"%#.4g", 9999.99, "1.000e+04"}, // rounding moves the exponent; the zeros stay
        {"%.4g", 9999.99, "1e+04"},
        {"%g", 999999.5, "1e+06"}, // style chosen after rounding
        {"%g", 999999.4, "999999"},
        {"%.3g", 0.00099999, "0.001"},
        {"%10.3g", 3.14159, "      3.14"},
        {"%-10.3g|", 3.14159, "3.14      |"},
        {"%010.3g", -3.14159, "-000003.14"},
        {"%+g", 2.0, "+2"},
        {"%g", INFINITY, "inf"},
        {"%G", NAN, "NAN"},
        {"%G", -INFINITY, "-INF"},
        {"%05G", -INFINITY, " -INF"},
    });
}

// An exact tie rounds half up when the printed style keeps a digit after
// the point, half to even (on the last kept digit) when it keeps none; f
// keeps its rule at the units digit.
TEST(FloatExpTable, TiesInEveryStyle) {
    run_rows({
        // f
        {"%.0f", 2.5, "2"},
        {"%.0f", 3.5, "4"},
        {"%.2f", 0.125, "0.13"},
        // e: no digit after the point: to even
        {"%.0e", 25.0, "2e+01"},
        {"%.0e", 35.0, "4e+01"},
        {"%.0e", 2.5, "2e+00"},
        {"%.0e", 0.5, "5e-01"},
        {"%.0e", 0.25, "2e-01"},
        {"%.0e", 0.75, "8e-01"},
        {"%#.0e", 45.0, "4.e+01"},
        {"%.0e", 95.0, "1e+02"}, // 9 is odd: up, carrying into the exponent
        // e: digits after the point: half up
        {"%.1e", 0.125, "1.3e-01"},
        {"%.1e", 0.375, "3.8e-01"},
        {"%.2e", 1.125, "1.13e+00"},
        {"%.3e", 1.0625, "1.063e+00"},
        {"%.1e", 225.0, "2.3e+02"},
        {"%.1E", 0.0000152587890625, "1.5E-05"}, // 2^-16 = 1.52587890625e-05
        {"%.10e", 0.0000152587890625, "1.5258789063e-05"},
        // g in style f: the style's precision decides
        {"%.2g", 0.125, "0.13"},
        {"%.1g", 0.25, "0.3"},
        {"%.1g", 2.5, "2"},
        {"%.1g", 3.5, "4"},
        {"%.2g", 2.25, "2.3"},
        {"%.2g", 0.000125, "0.00013"},
        {"%.3g", 125.0, "125"},
        {"%.2g", 12.5, "12"},
        {"%.2g", 13.5, "14"},
        {"%#.2g", 12.5, "12."},
        // g in style e
        {"%.1g", 25.0, "2e+01"},
        {"%.1g", 35.0, "4e+01"},
        {"%.2g", 225.0, "2.3e+02"},
        {"%.1G", 0.0000025, "3E-06"}, // not a tie in binary: above the half
        {"%.2g", 0.0000152587890625, "1.5e-05"},
        {"%.5g", 0.0000152587890625, "1.5259e-05"},
        {"%.1g", 0.0000152587890625, "2e-05"},
        {"%.1g", 0.00000762939453125, "8e-06"}, // 2^-17: 7.6..., not a tie
        // integers above 2^64, exact ties among their digits
        {"%.0e", 1.5e21, "2e+21"},
        {"%.0e", 2.5e21, "2e+21"},
        {"%.0e", 3.5e21, "4e+21"},
        {"%.1e", 1.25e21, "1.3e+21"},
        {"%.2g", 1.25e21, "1.3e+21"},
        {"%.1g", 2.5e21, "2e+21"},
        {"%.0e", 2.5e21 * (1 + 0x1p-52), "3e+21"},    // just above the tie
        {"%.1e", 1.25e21 * (1 - 0x1p-53), "1.2e+21"}, // just below it
    });
}

// Every digit is the exact value's, whatever the precision.
TEST(FloatExpTable, ExactAtAnyPrecision) {
    // 2^-1074: its 751 significant digits, then zeros
    std::string frac = zqtest::inverse_pow2_text(1074);
    std::string digits = frac.substr(frac.find_first_not_of('0'));
    ASSERT_EQ(digits.size(), 751u);
    std::string e =
        digits.substr(0, 1) + "." + digits.substr(1) + std::string(5000 - 750, '0') + "e-324";
    EXPECT_EQ(print("%.5000e", DBL_TRUE_MIN), e);
    std::string g = digits.substr(0, 1) + "." + digits.substr(1) + "e-324";
    EXPECT_EQ(print("%.5000g", DBL_TRUE_MIN), g);
    EXPECT_EQ(print("%#.800g", DBL_TRUE_MIN),
              digits.substr(0, 1) + "." + digits.substr(1) + std::string(800 - 751, '0') + "e-324");
    // 2^1023: 308 integer digits; %e rounds inside them
    std::string big = zqtest::pow2_text(1023);
    EXPECT_EQ(print("%.307e", std::ldexp(1.0, 1023)),
              big.substr(0, 1) + "." + big.substr(1) + "e+307");
    EXPECT_EQ(print("%.400g", std::ldexp(1.0, 1023)), big);
    EXPECT_EQ(print("%.10e", std::ldexp(1.0, 1023)), "8.9884656743e+307");
}

// The whole field is counted: a width of thousands and a long output
// stream through a small buffer.
TEST(FloatExpTable, LongFieldsThroughASmallBuffer) {
    char small[16];
    int n = zq_snprintf(small, sizeof small, "%3000.2000e", 1.0 / 3);
    EXPECT_EQ(n, 3000);
    EXPECT_STREQ(small, std::string(15, ' ').c_str());
    std::vector<char> big(4000);
    zq_snprintf(big.data(), big.size(), "%-3000.2000e|", 1.0 / 3);
    std::string s = big.data();
    EXPECT_EQ(s.substr(0, 20), "3.333333333333333148");
    EXPECT_EQ(s.substr(2002, 4), "e-01");
    EXPECT_EQ(s.size(), 3001u);
}

// Large integers whose digits end in an exact tie, in long double (x87 and
// binary128 hold them exactly; so do double-doubles).
#if LDBL_MANT_DIG >= 64
TEST(FloatExpTable, TiesOfLargeLongDoubles) {
    char buf[64];
    long double tie = 25e21L; // 5^23 * 2^21
    zq_snprintf(buf, sizeof buf, "%.0Le|%.1Le|%.1Lg|%.0Le", tie, 1.25e22L, tie, 35e21L);
    EXPECT_STREQ(buf, "2e+22|1.3e+22|2e+22|4e+22");
}
#endif

#if LDBL_MANT_DIG == 64
TEST(FloatExpTable, X87Extremes) {
    char buf[64];
    zq_snprintf(buf, sizeof buf, "%.3Le|%LG|%.5Le", LDBL_TRUE_MIN, LDBL_MAX, LDBL_MIN);
    EXPECT_STREQ(buf, "3.645e-4951|1.18973E+4932|3.36210e-4932");
}
#endif

} // namespace
