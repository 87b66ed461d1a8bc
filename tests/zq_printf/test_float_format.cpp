// SPDX-License-Identifier: MIT
// The f and F conversions through zq_printf: precision, rounding, "#", sign,
// "0", "-" and width, inf, nan and negative zero, %Lf, the length modifiers,
// and fields too long to hold in memory.
#include "capture.hpp"
#include "decimal_reference.hpp"
#include "zq_printf.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>

using zqtest::capture_stdout;

namespace {

using zqtest::inverse_pow2_text;
using zqtest::pow2_text;

struct Row {
    const char *format;
    double value;
    std::string expected;
};

void PrintTo(const Row &row, std::ostream *os) {
    *os << '"';
    for (const char *p = row.format; *p != '\0'; ++p)
        *os << (*p == '\n' ? "\\n" : std::string(1, *p));
    *os << "\" of " << row.value;
}

class DoubleFormats : public ::testing::TestWithParam<Row> {};

TEST_P(DoubleFormats, PrintsAndCounts) {
    const Row &r = GetParam();
    auto c = capture_stdout([&] { return zq_printf(r.format, r.value); });
    EXPECT_EQ(c.out, r.expected) << r.format;
    EXPECT_EQ(c.result, static_cast<int>(r.expected.size())) << r.format;
}

const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Conversion, DoubleFormats,
    ::testing::Values(
        Row{"%-8.3f|\n", -2.5, "-2.500  |\n"}, Row{"%f", 42.5, "42.500000"},
        Row{"%.0f", 42.5, "42"}, Row{"%#.0f", 42.5, "42."}, Row{"%F", 42.5, "42.500000"},
        Row{"%+f", 1.0, "+1.000000"}, Row{"% f", 1.0, " 1.000000"}, Row{"%+f", -1.0, "-1.000000"},
        Row{"%+ f", 1.0, "+1.000000"}, Row{"%10.2f", 3.14159, "      3.14"},
        Row{"%-10.2f", 3.14159, "3.14      "}, Row{"%010.2f", -3.14159, "-000003.14"},
        Row{"%+010.2f", 3.14159, "+000003.14"}, Row{"% 010.2f", 3.14159, " 000003.14"},
        Row{"%-010.2f", 3.14159, "3.14      "}, Row{"%.20f", 0.1, "0.10000000000000000555"},
        Row{"%.60f", 0.1, "0.100000000000000005551115123125782702118158340454101562500000"},
        Row{"%5.1f", 99.96, "100.0"}, Row{"%f", -0.0, "-0.000000"}, Row{"%.0f", -0.0, "-0"},
        Row{"%#.0f", 0.0, "0."}, Row{"%+05.0f", 7.0, "+0007"}, Row{"%2f", 1.0, "1.000000"},
        Row{"%.f", 2.5, "2"}));

INSTANTIATE_TEST_SUITE_P(
    Rounding, DoubleFormats,
    ::testing::Values(Row{"%.2f", 0.125, "0.13"}, Row{"%.1f", 0.25, "0.3"}, Row{"%.0f", 0.5, "0"},
                      Row{"%.0f", 1.5, "2"}, Row{"%.0f", 2.5, "2"}, Row{"%.0f", 3.5, "4"},
                      Row{"%.0f", 2.51, "3"}, Row{"%.0f", 9.5, "10"}, Row{"%.0f", 999.5, "1000"},
                      Row{"%.6f", 9.9999996, "10.000000"}, Row{"%.3f", 0.0005, "0.001"},
                      Row{"%.1f", 0.95, "0.9"}, Row{"%.0f", -1.5, "-2"}, Row{"%.0f", -0.5, "-0"},
                      Row{"%f", 0.999999999, "1.000000"},
                      Row{"%.1100f", 0.5, "0.5" + std::string(1099, '0')},
                      Row{"%.1200f", 0.75, "0.75" + std::string(1198, '0')}));

INSTANTIATE_TEST_SUITE_P(InfNan, DoubleFormats,
                         ::testing::Values(Row{"%f", kInf, "inf"}, Row{"%f", -kInf, "-inf"},
                                           Row{"%+f", kInf, "+inf"}, Row{"%+f", kNan, "+nan"},
                                           Row{"%f", -kNan, "nan"}, Row{"%5f", kNan, "  nan"},
                                           Row{"%-6f", -kInf, "-inf  "}, Row{"%05f", kInf, "  inf"},
                                           Row{"%06f", -kInf, "  -inf"}, Row{"%#f", kInf, "inf"},
                                           Row{"%.3f", kInf, "inf"}, Row{"%F", kInf, "inf"},
                                           Row{"%F", kNan, "nan"}, Row{"% f", kInf, " inf"}));

// "h", "hh", "l", "ll", "LL" and "Ll" take a double and print it normally.
INSTANTIATE_TEST_SUITE_P(
    LengthModifiers, DoubleFormats,
    ::testing::Values(Row{"%lf", 42.5, "42.500000"}, Row{"%hf", 42.5, "42.500000"},
                      Row{"%llf", 42.5, "42.500000"}, Row{"%hhf", 42.5, "42.500000"},
                      Row{"%LLf", 42.5, "42.500000"}, Row{"%Llf", 42.5, "42.500000"},
                      Row{"%5.1LLf", 42.5, " 42.5"}));

TEST(ExactValues, PowersOfTwo) {
    auto big = ZQ_CAPTURE("%f", 0x1p1023);
    EXPECT_EQ(big.out, pow2_text(1023) + ".000000");
    auto tiny = ZQ_CAPTURE("%.1074f", 0x1p-1074);
    ASSERT_EQ(tiny.out.size(), 1076u);
    EXPECT_EQ(tiny.out.substr(0, 328), "0." + std::string(323, '0') + "494");
    EXPECT_EQ(tiny.out.back(), '5');
    // the largest power of two of the long double format (2^16383 for x87
    // and binary128, 2^1023 for double-double and double)
    auto ld = ZQ_CAPTURE("%Lf", std::ldexp(1.0L, LDBL_MAX_EXP - 1));
    EXPECT_EQ(ld.out, pow2_text(LDBL_MAX_EXP - 1) + ".000000");
    EXPECT_EQ(pow2_text(2000).size(), 603u);
}

TEST(LongDouble, Formats) {
    struct LRow {
        const char *format;
        long double value;
        std::string expected;
    };
    const LRow rows[] = {
        {"%Lf", 42.5L, "42.500000"},
        {"%.0Lf", 2.5L, "2"},
        {"%+Lf", -0.0L, "-0.000000"},
    // the nearest long double to 0.1, in each format
#if LDBL_MANT_DIG == 64
        {"%.40Lf", 0.1L, "0.1000000000000000000013552527156068805425"},
#elif LDBL_MANT_DIG == 113
        {"%.40Lf", 0.1L, "0.1000000000000000000000000000000000048148"},
#elif LDBL_MANT_DIG == 53
        {"%.40Lf", 0.1L, "0.1000000000000000055511151231257827021182"},
#endif
#if LDBL_MANT_DIG >= 64
        {"%.20Lf", 1 + 0x1p-60L, "1.00000000000000000087"}, // a bit a double lacks
#endif
        {"%Lf", std::numeric_limits<long double>::infinity(), "inf"},
        {"%Lf", -std::numeric_limits<long double>::infinity(), "-inf"},
        {"%Lf", std::numeric_limits<long double>::quiet_NaN(), "nan"},
        {"%LF", 0.1L, "0.100000"},
        {"%-12.3Lf|", -1.0625L, "-1.063      |"},
    };
    for (const LRow &r : rows) {
        auto c = capture_stdout([&] { return zq_printf(r.format, r.value); });
        EXPECT_EQ(c.out, r.expected) << r.format;
        EXPECT_EQ(c.result, static_cast<int>(r.expected.size())) << r.format;
    }
    // the extremes of the format, whole: LDBL_MAX_10_EXP + 1 integer digits
    // (4933 for x87 and binary128, 309 where long double has a double's
    // range); the smallest subnormal 2^-(LDBL_MANT_DIG - LDBL_MIN_EXP) with
    // every fraction digit (16445, 16494, 1074), the last ones those of 5^n
    auto largest = ZQ_CAPTURE("%.0Lf", std::numeric_limits<long double>::max());
    EXPECT_EQ(largest.out.size(), size_t{LDBL_MAX_10_EXP + 1});
    EXPECT_EQ(largest.result, LDBL_MAX_10_EXP + 1);
    constexpr int n = LDBL_MANT_DIG - LDBL_MIN_EXP;
    auto smallest = ZQ_CAPTURE("%.*Lf", n, std::numeric_limits<long double>::denorm_min());
    EXPECT_EQ(smallest.out.size(), size_t{n + 2});
    unsigned tail = 1; // 5^n mod 10^5
    for (int k = 0; k < n; ++k)
        tail = tail * 5 % 100000;
    char last[8];
    std::snprintf(last, sizeof last, "%05u", tail);
    EXPECT_EQ(smallest.out.substr(smallest.out.size() - 5), last);
}

// z, j and t mean nothing to f: the letters around them decide, as if they
// were not there ("%jLf" reads a long double like "%Lf", "%jLLf" a double
// like "%LLf"). Each row is followed by a %Lf, which shows that the row took
// an argument of its type; the long double has more bits than a double
// where the format has them. The C library prints the partner directive.
TEST(LongDouble, SizeLengthsAreIgnored) {
    struct SRow {
        const char *format;
        const char *partner; // the same directive as the C library writes it
        bool long_double;
    };
    const SRow rows[] = {
        {"%.20jLf", "%.20Lf", true},       {"%.20zLf", "%.20Lf", true},
        {"%.20tLf", "%.20Lf", true},       {"%.20jLF", "%.20Lf", true},
        {"%.20zLF", "%.20Lf", true},       {"%.20tLF", "%.20Lf", true},
        {"%.20Ljf", "%.20Lf", true},       {"%.20LzF", "%.20Lf", true},
        {"%.20jLhf", "%.20Lf", true},      {"%.20jzLf", "%.20Lf", true},
        {"%+30.20jLf", "%+30.20Lf", true}, {"%j-L30.20f", "%-30.20Lf", true},
        {"%.20jf", "%.20f", false},        {"%.20zF", "%.20f", false},
        {"%.20jLLf", "%.20f", false},      {"%.20jLlf", "%.20f", false},
        {"%.20jlLf", "%.20f", false},      {"%.20thLf", "%.20f", false},
        {"%.20zlf", "%.20f", false},       {"%.20jhf", "%.20f", false},
    };
    const long double wide = 1.5L + 0x1p-60L;
    const long double next = 2.5L;
    for (const SRow &r : rows) {
        std::string format = std::string(r.format) + "|%Lf";
        std::string partner = std::string(r.partner) + "|%Lf";
        char want[256];
        char got[256];
        int n;
        if (r.long_double) {
            std::snprintf(want, sizeof want, partner.c_str(), wide, next);
            n = zq_snprintf(got, sizeof got, format.c_str(), wide, next);
        } else {
            std::snprintf(want, sizeof want, partner.c_str(), 1.25, next);
            n = zq_snprintf(got, sizeof got, format.c_str(), 1.25, next);
        }
        EXPECT_STREQ(got, want) << r.format;
        EXPECT_EQ(n, static_cast<int>(std::string(want).size())) << r.format;
    }
}

TEST(LongFields, StreamWithoutHoldingThem) {
    auto wide = ZQ_CAPTURE("%.100000f|", 1.5);
    ASSERT_EQ(wide.result, 100003);
    EXPECT_EQ(wide.out.substr(0, 4), "1.50");
    EXPECT_EQ(wide.out.find_first_not_of('0', 3), wide.out.size() - 1);
    auto padded = ZQ_CAPTURE("%-300000.1f|", 2.25);
    ASSERT_EQ(padded.result, 300001);
    EXPECT_EQ(padded.out.substr(0, 5), "2.3  ");
    auto zeros = ZQ_CAPTURE("%0*.*f", 5000, 2, -1.0);
    ASSERT_EQ(zeros.result, 5000);
    EXPECT_EQ(zeros.out.substr(0, 3), "-00");
    EXPECT_EQ(zeros.out.substr(zeros.out.size() - 5), "01.00");
}

TEST(LongFields, PastIntMaxFailsBeforeWriting) {
    auto c = ZQ_CAPTURE("ab%.2147483647f", 1.0);
    EXPECT_EQ(c.result, -1);
    EXPECT_EQ(c.err, EOVERFLOW);
    EXPECT_EQ(c.out, "ab"); // what came before the refused field, nothing of it
    auto w = ZQ_CAPTURE("a%2147483647f", 1.0);
    EXPECT_EQ(w.result, -1);
    EXPECT_EQ(w.err, EOVERFLOW);
    EXPECT_EQ(w.out, "a");
}

TEST(Arguments, EachConversionTakesItsOwn) {
    auto c = ZQ_CAPTURE("%.1f %.2Lf %*.*f|%-*f|", 1.25, 2.5L, 6, 1, 3.75, 4, 0.0);
    EXPECT_EQ(c.out, "1.3 2.50    3.8|0.000000|");
}

} // namespace
