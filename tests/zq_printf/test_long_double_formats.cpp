// SPDX-License-Identifier: MIT
// The long double formats, each tested on every platform: the decoders of
// IEEE binary128 words and of IBM double-double pairs build everywhere, so
// their values are printed here through the engine and compared with
// references that do not use them. The platform's own format is covered
// against its C library by the differential test.
//
// binary128: a value of the platform's long double (any format whose values
// binary128 holds: x87, binary128, double) is encoded into binary128 words
// by this test's own code, decoded by the library and printed; the C
// library's exact digits of the same value are the reference.
// double-double: the exact digits of hi and of lo from the C library are
// added (or subtracted) as decimal strings here.
#include "engine/convert.hpp"
#include "engine/float_value.hpp"
#include "engine/sink.hpp"
#include "engine_text.hpp"

#include "decimal_reference.hpp"
#include "decimal_sum.hpp"
#include "exp_reference.hpp"
#include "float_reference.hpp"
#include "zq_printf.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#ifndef ZQ_DIFFERENTIAL_PERCENT
#define ZQ_DIFFERENTIAL_PERCENT 100
#endif

namespace {

using zq::engine::fkind;
using zq::engine::fvalue;

// Runs print(sink, directive) for "%<flags><width>.<precision><conv>".
template <class Print>
std::string run(Print print, int precision, const std::string &flags = "", int width = 0,
                char conv = 'f') {
    zq::engine::directive d;
    d.conv = conv;
    d.has_precision = true;
    d.precision = precision;
    d.width = width;
    d.hash = flags.find('#') != std::string::npos;
    if (flags.find('-') != std::string::npos)
        d.just = zq::engine::justify::left;
    else if (flags.find('0') != std::string::npos)
        d.just = zq::engine::justify::zeros;
    d.sign = flags.find('+') != std::string::npos   ? zq::engine::sign_flag::plus
             : flags.find(' ') != std::string::npos ? zq::engine::sign_flag::space
                                                    : zq::engine::sign_flag::none;
    zqtest::engine_text out = zqtest::print_through_engine(print, d);
    EXPECT_EQ(out.error, 0);
    EXPECT_EQ(static_cast<size_t>(out.count), out.text.size());
    return out.text;
}

std::string show(const fvalue &v, int precision, const std::string &flags = "", int width = 0) {
    return run([&](zq::engine::sink &s, const zq::engine::directive &d) { put_value(s, d, v); },
               precision, flags, width);
}

std::string show_pair(double hi, double lo, int precision, const std::string &flags = "",
                      int width = 0, char conv = 'f') {
    return run([&](zq::engine::sink &s,
                   const zq::engine::directive &d) { put_double_double(s, d, hi, lo); },
               precision, flags, width, conv);
}

// The same value in an exponent style (e, E, g, G).
std::string show_exp(const fvalue &v, char conv, int precision, const std::string &flags = "",
                     int width = 0) {
    return run([&](zq::engine::sink &s, const zq::engine::directive &d) { put_value(s, d, v); },
               precision, flags, width, conv);
}

// ---- x87 extended, from its ten bytes ----

fvalue x87(unsigned se, uint64_t mant) {
    unsigned char bytes[10];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(mant >> (8 * i));
    bytes[8] = static_cast<unsigned char>(se & 0xff);
    bytes[9] = static_cast<unsigned char>(se >> 8);
    return zq::engine::decode_x87(bytes);
}

TEST(X87, ExponentStyles) {
    struct Row {
        unsigned se;
        uint64_t mant;
        char conv;
        int precision;
        const char *expected;
    };
    const Row rows[] = {
        {0x3fff, 0xc000000000000000, 'e', 3, "1.500e+00"},
        {0x3fff, 0xc000000000000000, 'g', 6, "1.5"},
        {0x0000, 1, 'e', 3, "3.645e-4951"}, // 2^-16445, the smallest subnormal
        {0x0000, 1, 'G', 4, "3.645E-4951"},
        {0x7ffe, ~uint64_t{0}, 'e', 5, "1.18973e+4932"}, // the largest
        {0x7ffe, ~uint64_t{0}, 'g', 2, "1.2e+4932"},
        {0x0001, 0x8000000000000000, 'e', 5, "3.36210e-4932"}, // the smallest normal
        {0x4003, 0xc800000000000000, 'e', 0, "2e+01"},         // 25: a tie, to even
        {0x3ffc, 0x8000000000000000, 'e', 1, "1.3e-01"},       // 0.125: a tie, half up
        {0x3ffc, 0x8000000000000000, 'g', 2, "0.13"},
        {0x7fff, 0x8000000000000000, 'E', 2, "INF"},
        {0xffff, 0x8000000000000000, 'g', 2, "-inf"},
        {0x7fff, 0xc000000000000000, 'G', 2, "NAN"},
        {0x3fff, 0x4000000000000000, 'e', 2, "nan"}, // an unnormal
    };
    for (const Row &r : rows)
        EXPECT_EQ(show_exp(x87(r.se, r.mant), r.conv, r.precision), r.expected)
            << std::hex << r.se << " " << r.mant << " %." << std::dec << r.precision << r.conv;
    // %.5000e of the smallest subnormal: 5000 true digits after the first
    std::string frac = zqtest::inverse_pow2_text(16445);
    std::string digits = frac.substr(frac.find_first_not_of('0'));
    zqtest::ExpResult want = zqtest::exp_reference("0." + frac, 'e', 5000, "", 0);
    EXPECT_EQ(want.text.substr(0, 8), "3.645199");
    EXPECT_EQ(show_exp(x87(0, 1), 'e', 5000), want.text);
    EXPECT_EQ(show_exp(x87(0, 1), 'g', 20000),
              digits.substr(0, 1) + "." + digits.substr(1) + "e-4951");
}

// ---- binary128 ----

TEST(Binary128, KnownEncodings) {
    struct Row {
        uint64_t high, low;
        int precision;
        const char *expected;
    };
    const Row rows[] = {
        {0x3fff000000000000, 0, 1, "1.0"},
        {0xc000400000000000, 0, 2, "-2.50"},                                 // -1.25 * 2^1
        {0x3ffe000000000000, 0, 0, "0"},                                     // 0.5: half to even
        {0x3fff800000000000, 0, 0, "2"},                                     // 1.5
        {0x4000000000000000, 1, 0, "2"},                                     // 2 + 2^-111
        {0x3fff000000000000, 1, 34, "1.0000000000000000000000000000000002"}, // 1 + 2^-112
        // 2^113 - 1: an integer part whose low 64 bits are all ones
        {0x406fffffffffffff, 0xffffffffffffffff, 0, "10384593717069655257060992658440191"},
        {0x406f000000000000, 0xffffffffffffffff, 0, "5192296858534846075274570038771711"},
        {0x0000000000000000, 0, 3, "0.000"},
        {0x8000000000000000, 0, 3, "-0.000"},
        {0x7fff000000000000, 0, 3, "inf"},
        {0xffff000000000000, 0, 3, "-inf"},
        {0x7fff800000000000, 0, 3, "nan"},
        {0xffff000000000000, 1, 3, "nan"}, // a signalling NaN, no sign
    };
    for (const Row &r : rows)
        EXPECT_EQ(show(zq::engine::decode_binary128(r.high, r.low), r.precision), r.expected)
            << std::hex << r.high << " " << r.low;
}

TEST(Binary128, Extremes) {
    // the smallest subnormal, 2^-16494: every one of its fraction digits
    fvalue tiny = zq::engine::decode_binary128(0, 1);
    EXPECT_EQ(show(tiny, 16494), "0." + zqtest::inverse_pow2_text(16494));
    EXPECT_EQ(show(tiny, 16493).back(), '3'); // ...25 rounded half up at the 2
    // the largest, (2 - 2^-112) * 2^16383: 4933 integer digits
    fvalue huge = zq::engine::decode_binary128(0x7ffeffffffffffff, 0xffffffffffffffff);
    std::string text = show(huge, 0);
    EXPECT_EQ(text.size(), 4933u);
    EXPECT_EQ(text.substr(0, 6), "118973");
    // the smallest normal, 2^-16382, and the largest subnormal just below it
    EXPECT_EQ(show(zq::engine::decode_binary128(0x0001000000000000, 0), 16382),
              "0." + zqtest::inverse_pow2_text(16382));
}

#if LDBL_MANT_DIG != 106
// A value of the platform's long double in binary128 words, assembled here
// from frexp and exact integer steps (never by the library's code).
void to_binary128(long double v, uint64_t &high, uint64_t &low) {
    static_assert(LDBL_MANT_DIG <= 113 && LDBL_MAX_EXP <= 16384);
    high = std::signbit(v) ? uint64_t{1} << 63 : 0;
    low = 0;
    v = std::fabs(v);
    if (v == 0) return;
    int e = 0;
    long double f = std::frexp(v, &e);                // v = f * 2^e, f in [0.5, 1)
    long double m = std::ldexp(f, LDBL_MANT_DIG);     // an integer
    long double top = std::floor(std::ldexp(m, -64)); // its bits from 64 up
    auto m_high = static_cast<uint64_t>(top);
    auto m_low = static_cast<uint64_t>(m - std::ldexp(top, 64));
    // the 113-bit significand, its leading bit at 112
    int shift = 113 - LDBL_MANT_DIG;
    uint64_t sig_high = shift == 0    ? m_high
                        : shift >= 64 ? m_low << (shift - 64)
                                      : (m_high << shift) | (m_low >> (64 - shift));
    uint64_t sig_low = shift >= 64 ? 0 : m_low << shift;
    int field = e - 1 + 16383;
    if (field <= 0) { // a binary128 subnormal
        int right = 1 - field;
        sig_low = right >= 64 ? sig_high >> (right - 64)
                              : (sig_low >> right) | (sig_high << (64 - right));
        sig_high = right >= 64 ? 0 : sig_high >> right;
        field = 0;
    }
    high |= (static_cast<uint64_t>(field) << 48) | (sig_high & ((uint64_t{1} << 48) - 1));
    low = sig_low;
}

#endif

TEST(Binary128, ValuesOfThisPlatformsLongDouble) {
#if LDBL_MANT_DIG == 106
    GTEST_SKIP() << "double-double values may need more than binary128's 113 bits";
#else
    std::mt19937_64 rng(0x5eed0128);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int i = 0; i < 300; ++i) {
        long double m = 0;
        for (int have = 0; have < LDBL_MANT_DIG; have += 32)
            m = std::ldexp(m, 32) + static_cast<long double>(rng() >> 32);
        m = std::ldexp(m, -(m != 0 ? std::ilogb(m) : 0)); // in [1, 2)
        int e =
            i < 200 ? uniform(-400, 400) : uniform(LDBL_MIN_EXP - LDBL_MANT_DIG, LDBL_MAX_EXP - 1);
        long double v = std::ldexp(m, e);
        if (i % 2 == 1) v = -v;
        uint64_t high, low;
        to_binary128(v, high, low);
        int p = uniform(0, 9) < 7 ? uniform(0, 40) : uniform(0, 2000);
        std::string expected = zqtest::reference(zqtest::exact_text(v, true), p, "", 0);
        ASSERT_EQ(show(zq::engine::decode_binary128(high, low), p), expected)
            << "value " << static_cast<double>(v) << " precision " << p;
    }
#endif
}

TEST(Binary128, ExponentStyles) {
    // 2^-16494, the smallest subnormal: %.5000e prints 5000 true digits
    fvalue tiny = zq::engine::decode_binary128(0, 1);
    std::string frac = zqtest::inverse_pow2_text(16494);
    EXPECT_EQ(show_exp(tiny, 'e', 5000), zqtest::exp_reference("0." + frac, 'e', 5000, "", 0).text);
    EXPECT_EQ(show_exp(tiny, 'E', 3), "6.475E-4966");
    fvalue huge = zq::engine::decode_binary128(0x7ffeffffffffffff, 0xffffffffffffffff);
    EXPECT_EQ(show_exp(huge, 'g', 6), "1.18973e+4932");
    EXPECT_EQ(show_exp(zq::engine::decode_binary128(0x4003900000000000, 0), 'e', 0), "2e+01");
    EXPECT_EQ(show_exp(zq::engine::decode_binary128(0x7fff000000000000, 0), 'G', 0), "INF");
#if LDBL_MANT_DIG != 106
    // values of this platform's long double, encoded here
    std::mt19937_64 rng(0x5eed0e28);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int i = 0; i < 300; ++i) {
        long double m = 0;
        for (int have = 0; have < LDBL_MANT_DIG; have += 32)
            m = std::ldexp(m, 32) + static_cast<long double>(rng() >> 32);
        m = std::ldexp(m, -(m != 0 ? std::ilogb(m) : 0));
        int e =
            i < 200 ? uniform(-400, 400) : uniform(LDBL_MIN_EXP - LDBL_MANT_DIG, LDBL_MAX_EXP - 1);
        long double v = std::ldexp(m, e);
        if (i % 2 == 1) v = -v;
        uint64_t high, low;
        to_binary128(v, high, low);
        char conv = "eEgG"[uniform(0, 3)];
        int p = uniform(0, 9) < 7 ? uniform(0, 40) : uniform(0, 2000);
        std::string expected =
            zqtest::exp_reference(zqtest::exact_text(v, true), conv, p, "", 0).text;
        ASSERT_EQ(show_exp(zq::engine::decode_binary128(high, low), conv, p), expected)
            << "value " << static_cast<double>(v) << " %." << p << conv;
    }
#endif
}

// ---- IBM double-double ----

std::string exact_double(double v) {
    return zqtest::exact_text(v, false);
}

TEST(DoubleDouble, KnownPairs) {
    struct Row {
        double hi, lo;
        int precision;
        const char *expected;
    };
    const Row rows[] = {
        {1.0, 0x1p-60, 18, "1.000000000000000001"},  // 1 + 2^-60 rounds up at 18
        {1.0, -0x1p-60, 18, "0.999999999999999999"}, // signs differ: a borrow across the point
        {0x1p100, 0x1p-100, 0, "1267650600228229401496703205376"},
        {-0x1p100, 0x1p-1, 1, "-1267650600228229401496703205375.5"},
        {2.5, 0.0, 0, "2"},     // half to even at precision 0
        {2.0, 0.5, 0, "2"},     // the same value as a pair
        {2.0, 0x1p-80, 0, "2"}, // far below a half
        {0.5, 0x1p-80, 0, "1"}, // above a half
        {0.5, -0x1p-80, 0, "0"},
        {0.0, 0.0, 2, "0.00"},
        {-0.0, 0.0, 2, "-0.00"},
        {1.0, -1.0, 2, "0.00"}, // a non-canonical pair summing to zero
        // carries and borrows between the fraction and the integer limbs
        {0.75, 0.25, 1, "1.0"},
        {999999999.5, 0.5, 0, "1000000000"},
        {1e9, -0.5, 1, "999999999.5"},
        {0x1p-20, 0x1p30, 3, "1073741824.000"}, // the smaller part first
        {INFINITY, 0.0, 2, "inf"},
        {-INFINITY, 1.0, 2, "-inf"},
        {NAN, 1.0, 2, "nan"},
        {1.0, NAN, 2, "nan"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(show_pair(r.hi, r.lo, r.precision), r.expected) << r.hi << " + " << r.lo;
}

// Without a precision a pair prints 6 fraction digits, rounded at the 6th.
TEST(DoubleDouble, DefaultPrecisionIsSix) {
    struct Row {
        double hi, lo;
        const char *expected;
    };
    const Row rows[] = {
        {1.0, 0x1p-60, "1.000000"},
        {1.0, 6e-7, "1.000001"},
        {1.0, 4e-7, "1.000000"},
        {-2.5, -0x1p-30, "-2.500000"},
        {0x1p60, 1.0, "1152921504606846977.000000"},
        {0.5, -0x1p-80, "0.500000"},
    };
    for (const Row &r : rows) {
        std::string out = run(
            [&](zq::engine::sink &s, const zq::engine::directive &d) {
                zq::engine::directive no_precision = d;
                no_precision.has_precision = false;
                no_precision.precision = 0;
                put_double_double(s, no_precision, r.hi, r.lo);
            },
            0);
        EXPECT_EQ(out, r.expected) << r.hi << " + " << r.lo;
    }
}

// The rules for pairs that are not two finite values: a non-finite high
// part decides whatever the low part is; a finite high part with a
// non-finite low part prints the low part; two zeros print the high part's
// sign. On ppc64le the same pairs go through zq_snprintf as the platform's
// own long double.
struct SpecialPair {
    double hi, lo;
    const char *expected; // at "%.2f"
};
const SpecialPair kSpecialPairs[] = {
    {INFINITY, NAN, "inf"},   {-INFINITY, NAN, "-inf"},   {INFINITY, -INFINITY, "inf"},
    {NAN, INFINITY, "nan"},   {NAN, -INFINITY, "nan"},    {1.0, INFINITY, "inf"},
    {1.0, -INFINITY, "-inf"}, {-1.0, INFINITY, "inf"},    {-1.0, NAN, "nan"},
    {0.0, -0.0, "0.00"},      {-0.0, 0.0, "-0.00"},       {-0.0, -0.0, "-0.00"},
    {0.0, 0.0, "0.00"},       {DBL_MAX, INFINITY, "inf"}, {-0.0, NAN, "nan"},
};

TEST(DoubleDouble, PairsWithNonFiniteOrZeroParts) {
    for (const SpecialPair &r : kSpecialPairs)
        EXPECT_EQ(show_pair(r.hi, r.lo, 2), r.expected) << r.hi << " + " << r.lo;
}

#if LDBL_MANT_DIG == 106
TEST(DoubleDouble, PlatformLongDoubleWithNonFiniteOrZeroParts) {
    for (const SpecialPair &r : kSpecialPairs) {
        const double parts[2] = {r.hi, r.lo}; // the high part first in memory
        long double v;
        static_assert(sizeof v == sizeof parts);
        std::memcpy(&v, parts, sizeof v);
        char buf[64];
        int n = zq_snprintf(buf, sizeof buf, "%.2Lf", v);
        EXPECT_STREQ(buf, r.expected) << r.hi << " + " << r.lo;
        EXPECT_EQ(n, static_cast<int>(std::strlen(r.expected))) << r.hi << " + " << r.lo;
    }
}
#endif

TEST(DoubleDouble, ExponentStyles) {
    struct Row {
        double hi, lo;
        char conv;
        int precision;
        const char *expected;
    };
    const Row rows[] = {
        {1.0, 0x1p-60, 'e', 18, "1.000000000000000001e+00"},
        {1.0, -0x1p-60, 'e', 17, "9.99999999999999999e-01"}, // the sum, not the high part
        {1.0, -0x1p-60, 'g', 18, "0.999999999999999999"},
        {0x1p100, 0x1p-100, 'e', 3, "1.268e+30"},
        {20.0, 5.0, 'e', 0, "2e+01"},    // 25: a tie, to even
        {0.125, 0.0, 'e', 1, "1.3e-01"}, // a tie, half up
        {0.0625, 0.0625, 'g', 2, "0.13"},
        {999999.0, 0.5, 'g', 6, "1e+06"},
        {-0.0, 0.0, 'e', 2, "-0.00e+00"},
        {INFINITY, 0.0, 'E', 2, "INF"},
        {NAN, 1.0, 'G', 2, "NAN"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(show_pair(r.hi, r.lo, r.precision, "", 0, r.conv), r.expected)
            << r.hi << " + " << r.lo << " %." << r.precision << r.conv;
    // random pairs against the exact sums of their parts
    std::mt19937_64 rng(0x5eed0e06);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int failures = 0;
    for (int i = 0; i < 2000 * ZQ_DIFFERENTIAL_PERCENT / 100 && failures < 10; ++i) {
        double hi = std::ldexp(static_cast<double>((rng() >> 11) | (uint64_t{1} << 52)),
                               uniform(-1074, 970));
        double lo = std::ldexp(static_cast<double>(rng() >> 11), std::ilogb(hi) - uniform(54, 200));
        if (uniform(0, 1) != 0) lo = -lo;
        if (uniform(0, 1) != 0) hi = -hi;
        char conv = "eEgG"[uniform(0, 3)];
        int p = uniform(0, 9) < 7 ? uniform(0, 40) : uniform(0, 1000);
        std::string flags = uniform(0, 3) == 0 ? "#" : "";
        std::string sum = zqtest::add_texts(exact_double(hi), exact_double(lo));
        std::string expected = zqtest::exp_reference(sum, conv, p, flags, 0).text;
        std::string got = show_pair(hi, lo, p, flags, 0, conv);
        if (got != expected && ++failures <= 10)
            ADD_FAILURE() << std::hexfloat << hi << " + " << lo << " at %" << flags << "." << p
                          << conv << "\n  expected " << expected << "\n  got      " << got;
    }
    EXPECT_EQ(failures, 0);
}

TEST(DoubleDouble, PairsAgainstTheirExactSums) {
    std::mt19937_64 rng(0x5eed0106);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto random_double = [&](int lo_exp, int hi_exp) {
        double m = std::ldexp(static_cast<double>((rng() >> 11) | (uint64_t{1} << 52)), -53);
        if (uniform(0, 4) == 0) m = std::ldexp(std::floor(std::ldexp(m, 8)), -8); // few bits
        bool negative = uniform(0, 1) != 0; // drawn in this order on every platform
        int e = uniform(lo_exp, hi_exp);
        return std::ldexp(negative ? -m : m, e);
    };
    int failures = 0;
    const int count = 4000 * ZQ_DIFFERENTIAL_PERCENT / 100;
    for (int i = 0; i < count && failures < 10; ++i) {
        double hi = random_double(i < count * 3 / 4 ? -200 : -1020, i < count * 3 / 4 ? 200 : 1023);
        // lo at most half a unit of hi's last place (canonical), at a gap of
        // 54 bits or more; now and then a non-canonical pair
        int gap = uniform(0, 4) == 0 ? uniform(54, 1500) : uniform(54, 120);
        double lo = random_double(std::ilogb(hi) - gap, std::ilogb(hi) - gap);
        if (uniform(0, 19) == 0) std::swap(hi, lo);
        int p = uniform(0, 9) < 6 ? uniform(0, 40) : uniform(0, 1300);
        std::string flags;
        for (char c : {'-', '+', ' ', '0', '#'})
            if (uniform(0, 4) == 0) flags += c;
        int width = uniform(0, 2) == 0 ? uniform(1, 60) : 0;
        std::string sum = zqtest::add_texts(exact_double(hi), exact_double(lo));
        std::string expected = zqtest::reference(sum, p, flags, width);
        std::string got = show_pair(hi, lo, p, flags, width);
        if (got != expected && ++failures <= 10)
            ADD_FAILURE() << std::hexfloat << hi << " + " << lo << " at %" << flags << width << "."
                          << p << "f\n  expected " << expected << "\n  got      " << got;
        // the pair's sum in 119 bits is the same value when the parts are close
        if (gap < 60 && std::fabs(lo) < std::fabs(hi)) {
            fvalue top = zq::engine::sum_top_bits(zq::engine::decode_double_double(hi, lo));
            EXPECT_EQ(show(top, p, flags, width), expected) << std::hexfloat << hi << " + " << lo;
        }
    }
    EXPECT_EQ(failures, 0);
}

} // namespace
