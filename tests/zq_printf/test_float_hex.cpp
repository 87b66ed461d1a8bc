// SPDX-License-Identifier: MIT
// %a and %A: rows for the rules (subnormals, zero, ties, the carry out of
// the leading digit, flags, width, precision, upper case), every long
// double format through its decoder, and a differential test on random
// values from every binade with random directives against an independent
// model (hex_reference.hpp) and the C library. The documented differences
// from the C library are modelled: an exact tie with a digit kept after the
// point rounds half up (the C library: half to even), a carry out of the
// leading digit moves one binade up (the C library prints 0x2.00p+0), and
// x87 values print with the leading digit 1 (the C library: 8 to f).
#include "engine/float_hex.hpp"
#include "engine/float_value.hpp"
#include "engine/sink.hpp"
#include "engine_text.hpp"

#include "hex_reference.hpp"
#include "zq_printf.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#ifndef ZQ_DIFFERENTIAL_PERCENT
#define ZQ_DIFFERENTIAL_PERCENT 100
#endif

namespace {

using zq::engine::fvalue;

constexpr size_t scaled(size_t count) {
    return count * ZQ_DIFFERENTIAL_PERCENT / 100 > 0 ? count * ZQ_DIFFERENTIAL_PERCENT / 100 : 1;
}

template <class... A> std::string zq(const char *fmt, A... args) {
    int n = zq_snprintf(nullptr, 0, fmt, args...);
    if (n < 0) return "<failed>";
    std::string out(static_cast<size_t>(n) + 1, '\0');
    zq_snprintf(out.data(), out.size(), fmt, args...);
    out.resize(static_cast<size_t>(n));
    return out;
}

template <class... A> std::string libc(const char *fmt, A... args) {
    int n = std::snprintf(nullptr, 0, fmt, args...);
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), fmt, args...);
    out.resize(static_cast<size_t>(n));
    return out;
}

struct DoubleRow {
    const char *format;
    double value;
    const char *expected;
};

TEST(FloatHex, Rows) {
    const DoubleRow rows[] = {
        {"%a", 1.0, "0x1p+0"},
        {"%a", 0.5, "0x1p-1"},
        {"%a", 3.0, "0x1.8p+1"},
        {"%A", 3.0, "0X1.8P+1"},
        {"%a", 0.1, "0x1.999999999999ap-4"},
        {"%A", 0.1, "0X1.999999999999AP-4"},
        {"%a", 255.0, "0x1.fep+7"},
        // zero, both signs, with and without a precision and "#"
        {"%a", 0.0, "0x0p+0"},
        {"%a", -0.0, "-0x0p+0"},
        {"%.3a", 0.0, "0x0.000p+0"},
        {"%#a", 0.0, "0x0.p+0"},
        {"%+A", 0.0, "+0X0P+0"},
        // subnormals: leading 0, the smallest exponent
        {"%a", DBL_TRUE_MIN, "0x0.0000000000001p-1022"},
        {"%a", DBL_MIN / 2, "0x0.8p-1022"},
        {"%a", DBL_MIN - DBL_TRUE_MIN, "0x0.fffffffffffffp-1022"},
        {"%.1a", DBL_MIN - DBL_TRUE_MIN, "0x1.0p-1022"}, // rounds up into the normal range
        {"%.0a", DBL_MIN / 2, "0x0p-1022"},              // tie, none kept: to even (0)
        {"%.0a", DBL_MIN * 0.75, "0x1p-1022"},
        {"%a", DBL_MIN, "0x1p-1022"},
        {"%a", DBL_MAX, "0x1.fffffffffffffp+1023"},
        // ties: half up with a digit kept, half to even with none
        {"%.1a", 1.03125, "0x1.1p+0"},      // 0x1.08: 0 is even, still up
        {"%.1a", 1.09375, "0x1.2p+0"},      // 0x1.18
        {"%.2a", 1.001953125, "0x1.01p+0"}, // 0x1.008
        {"%.0a", 1.5, "0x1p+1"},            // 0x1.8: 1 is odd, up, and the carry moves a binade
        {"%.0a", 2.5, "0x1p+1"},            // 0x1.4p+1: below the tie
        {"%.0a", 3.0, "0x1p+2"},            // 0x1.8p+1: odd, up
        {"%.0a", 1.0 + 0x1p-52, "0x1p+0"},
        {"%.12a", 1.0 + 0x1p-50, "0x1.000000000000p+0"}, // below half of the 12th digit
        {"%.12a", 1.0 + 0x1p-49, "0x1.000000000001p+0"}, // a tie: up
        {"%.12a", 1.0 + 0x1p-49 + 0x1p-52, "0x1.000000000001p+0"},
        // carries through every digit
        {"%.3a", 1.99999, "0x1.000p+1"},
        {"%.12a", 2.0 - 0x1p-52, "0x1.000000000000p+1"},
        {"%.13a", 2.0 - 0x1p-52, "0x1.fffffffffffffp+0"},
        {"%.20a", 2.0 - 0x1p-52, "0x1.fffffffffffff0000000p+0"},
        // flags and width
        {"[%12a]", 1.5, "[    0x1.8p+0]"},
        {"[%-12a]", 1.5, "[0x1.8p+0    ]"},
        {"[%012a]", -1.5, "[-0x0001.8p+0]"},
        {"[%+a]", 1.5, "[+0x1.8p+0]"},
        {"[% a]", 1.5, "[ 0x1.8p+0]"},
        {"[%#.0a]", 1.0, "[0x1.p+0]"},
        {"[%-012a]", 1.5, "[0x1.8p+0    ]"},
        // inf and nan as %f prints them
        {"[%a]", INFINITY, "[inf]"},
        {"[%A]", -INFINITY, "[-INF]"},
        {"[%08a]", INFINITY, "[     inf]"},
        {"[%+A]", NAN, "[+NAN]"},
        {"[%-6a]", -NAN, "[nan   ]"},
    };
    for (const DoubleRow &r : rows)
        EXPECT_EQ(zq(r.format, r.value), r.expected) << r.format << " of " << r.value;

    // the star, negative width included
    EXPECT_EQ(zq("[%*.*a]", 10, 2, 1.5), "[ 0x1.80p+0]");
    EXPECT_EQ(zq("[%*a]", -10, 1.5), "[0x1.8p+0  ]");
    EXPECT_EQ(zq("[%.*a]", -1, 1.5), "[0x1.8p+0]"); // a negative precision is none
    // positions, and the argument kinds of the one table
    EXPECT_EQ(zq("%2$a|%1$d|%3$LA", 7, 1.5, -3.0L), "0x1.8p+0|7|-0X1.8P+1");
    EXPECT_EQ(zq("%3$*1$.*2$a|", 10, 1, 1.25), "  0x1.4p+0|");
    EXPECT_EQ(zq("%a %d %La %s", 0.5, 42, 2.0L, "end"), "0x1p-1 42 0x1p+1 end");
    EXPECT_EQ(zq("%jLa|%d", 1.0L, 5), "0x1p+0|5");
    // a precision far past the digits streams its zeros
    std::string wide = zq("%.10000a", 1.5);
    EXPECT_EQ(wide, "0x1.8" + std::string(9999, '0') + "p+0");
}

// The long double argument, on every platform: values every format holds
// print the same text everywhere.
TEST(FloatHex, LongDoubleRows) {
    EXPECT_EQ(zq("%La", 1.0L), "0x1p+0");
    EXPECT_EQ(zq("%LA", -3.0L), "-0X1.8P+1");
    EXPECT_EQ(zq("%La", 0.0L), "0x0p+0");
    EXPECT_EQ(zq("%La", static_cast<long double>(DBL_TRUE_MIN)),
              LDBL_MIN_EXP < DBL_MIN_EXP ? "0x1p-1074" : "0x0.0000000000001p-1022");
    EXPECT_EQ(zq("%.0La", 1.5L), "0x1p+1");
    EXPECT_EQ(zq("%.1La", 1.03125L), "0x1.1p+0");
    EXPECT_EQ(zq("[%+15.3La]", 0.1L), "[    +0x1.99ap-4]");
    EXPECT_EQ(zq("%La", static_cast<long double>(INFINITY)), "inf");
#if LDBL_MANT_DIG == 64
    EXPECT_EQ(zq("%La", 0.1L), "0x1.999999999999999ap-4");
    EXPECT_EQ(zq("%La", LDBL_TRUE_MIN), "0x0.0000000000000002p-16382");
    EXPECT_EQ(zq("%La", LDBL_MIN), "0x1p-16382");
    EXPECT_EQ(zq("%La", LDBL_MAX), "0x1.fffffffffffffffep+16383");
    EXPECT_EQ(zq("%.15La", LDBL_MAX), "0x1.000000000000000p+16384");
#endif
}

// ---- every format through its decoder ----

template <class Print> std::string run(Print print, int precision = -1, char conv = 'a') {
    zq::engine::directive d;
    d.conv = conv;
    d.has_precision = precision >= 0;
    d.precision = precision < 0 ? 0 : precision;
    zqtest::engine_text out = zqtest::print_through_engine(print, d);
    EXPECT_EQ(out.error, 0);
    return out.text;
}

std::string hex_of(const fvalue &v, int min_exp, int precision = -1) {
    return run([&](zq::engine::sink &s,
                   const zq::engine::directive &d) { put_hex_value(s, d, v, min_exp); },
               precision);
}

std::string hex_of_pair(double hi, double lo, int precision = -1) {
    return run([&](zq::engine::sink &s,
                   const zq::engine::directive &d) { put_hex_double_double(s, d, hi, lo); },
               precision);
}

TEST(FloatHex, Binary128Words) {
    using zq::engine::decode_binary128;
    constexpr int kMin = zq::engine::kWideMinExp;
    EXPECT_EQ(hex_of(decode_binary128(0x3fff000000000000, 0), kMin), "0x1p+0");
    EXPECT_EQ(hex_of(decode_binary128(0xbfff800000000000, 0), kMin), "-0x1.8p+0");
    EXPECT_EQ(hex_of(decode_binary128(0x3ffb999999999999, 0x999999999999999a), kMin),
              "0x1.999999999999999999999999999ap-4");
    EXPECT_EQ(hex_of(decode_binary128(0x3fff000000000000, 1), kMin),
              "0x1.0000000000000000000000000001p+0");
    EXPECT_EQ(hex_of(decode_binary128(0, 1), kMin), "0x0.0000000000000000000000000001p-16382");
    EXPECT_EQ(hex_of(decode_binary128(0x0000800000000000, 0), kMin), "0x0.8p-16382");
    EXPECT_EQ(hex_of(decode_binary128(0x0001000000000000, 0), kMin), "0x1p-16382");
    // a subnormal's tie with no digit kept goes to the even leading 0; above
    // the tie it rounds up into the normal range
    EXPECT_EQ(hex_of(decode_binary128(0x0000800000000000, 0), kMin, 0), "0x0p-16382");
    EXPECT_EQ(hex_of(decode_binary128(0x0000800000000000, 1), kMin, 0), "0x1p-16382");
    EXPECT_EQ(hex_of(decode_binary128(0x0000400000000000, 0), kMin, 0), "0x0p-16382");
    EXPECT_EQ(hex_of(decode_binary128(0x0000080000000000, 0), kMin, 1), "0x0.1p-16382");
    EXPECT_EQ(hex_of(decode_binary128(0x7ffeffffffffffff, ~uint64_t{0}), kMin),
              "0x1.ffffffffffffffffffffffffffffp+16383");
    EXPECT_EQ(hex_of(decode_binary128(0x7ffeffffffffffff, ~uint64_t{0}), kMin, 27),
              "0x1.000000000000000000000000000p+16384");
    EXPECT_EQ(hex_of(decode_binary128(0x3fff000000000000, 0x0000000000000008), kMin, 27),
              "0x1.000000000000000000000000001p+0"); // a tie with digits kept: up
    EXPECT_EQ(hex_of(decode_binary128(0x7fff000000000000, 0), kMin), "inf");
    EXPECT_EQ(hex_of(decode_binary128(0xffff800000000000, 0), kMin), "nan");
    EXPECT_EQ(hex_of(decode_binary128(0x8000000000000000, 0), kMin), "-0x0p+0");
}

TEST(FloatHex, X87Bytes) {
    constexpr int kMin = zq::engine::kWideMinExp;
    auto x87 = [](uint64_t mant, unsigned field) {
        unsigned char b[10];
        for (int k = 0; k < 8; ++k)
            b[k] = static_cast<unsigned char>(mant >> (8 * k));
        b[8] = static_cast<unsigned char>(field);
        b[9] = static_cast<unsigned char>(field >> 8);
        return zq::engine::decode_x87(b);
    };
    EXPECT_EQ(hex_of(x87(uint64_t{1} << 63, 16383), kMin), "0x1p+0");
    EXPECT_EQ(hex_of(x87(0xc000000000000000, 16384), kMin), "0x1.8p+1");
    EXPECT_EQ(hex_of(x87(~uint64_t{0}, 16383), kMin), "0x1.fffffffffffffffep+0");
    EXPECT_EQ(hex_of(x87(~uint64_t{0}, 16383), kMin, 15), "0x1.000000000000000p+1");
    EXPECT_EQ(hex_of(x87(1, 0), kMin), "0x0.0000000000000002p-16382");
    EXPECT_EQ(hex_of(x87(uint64_t{1} << 62, 0), kMin), "0x0.8p-16382");
    EXPECT_EQ(hex_of(x87(uint64_t{1} << 62, 0), kMin, 0), "0x0p-16382");
    EXPECT_EQ(hex_of(x87(uint64_t{1} << 58, 0), kMin, 1), "0x0.1p-16382"); // a tie, one kept: up
    // a pseudo-denormal is the number its bits say: here a normal one
    EXPECT_EQ(hex_of(x87(0xc000000000000000, 0), kMin), "0x1.8p-16382");
    EXPECT_EQ(hex_of(x87(0x4000000000000000, 16383), kMin), "nan"); // unnormal
    EXPECT_EQ(hex_of(x87(uint64_t{1} << 63, 0x7fff), kMin), "inf");
    EXPECT_EQ(hex_of(x87(uint64_t{1} << 63, 0x8000 | 16383), kMin), "-0x1p+0");
}

TEST(FloatHex, DoubleDoublePairs) {
    EXPECT_EQ(hex_of_pair(1.0, 0.0), "0x1p+0");
    EXPECT_EQ(hex_of_pair(1.0, 0x1p-60), "0x1.000000000000001p+0");
    EXPECT_EQ(hex_of_pair(1.0, -0x1p-60), "0x1.ffffffffffffffep-1");
    EXPECT_EQ(hex_of_pair(-1.0, 0x1p-60), "-0x1.ffffffffffffffep-1");
    EXPECT_EQ(hex_of_pair(1.0, 0x1p-1074), "0x1." + std::string(268, '0') + "4p+0");
    EXPECT_EQ(hex_of_pair(0x1p1023, 0x1p-1074),
              "0x1." + std::string(524, '0') + "8p+1023"); // 2097 fraction bits
    EXPECT_EQ(hex_of_pair(1.0, 0x1p-60, 14), "0x1.00000000000000p+0");
    EXPECT_EQ(hex_of_pair(1.0, 0x1p-57, 14), "0x1.00000000000001p+0"); // tie: up
    EXPECT_EQ(hex_of_pair(1.0, -1.0), "0x0p+0");
    EXPECT_EQ(hex_of_pair(DBL_TRUE_MIN, 0.0), "0x0.0000000000001p-1022");
    EXPECT_EQ(hex_of_pair(DBL_MIN / 2, 0.0, 0), "0x0p-1022"); // a tie, none kept: to even
    EXPECT_EQ(hex_of_pair(DBL_MIN / 2, DBL_TRUE_MIN, 0), "0x1p-1022");
    EXPECT_EQ(hex_of_pair(DBL_MIN, DBL_TRUE_MIN), "0x1.0000000000001p-1022");
    EXPECT_EQ(hex_of_pair(DBL_MAX, 0x1p970), "0x1.fffffffffffff8p+1023");
    EXPECT_EQ(hex_of_pair(0.0, -2.5), "-0x1.4p+1"); // a zero part: the other is the value
    EXPECT_EQ(hex_of_pair(INFINITY, 1.0), "inf");
    EXPECT_EQ(hex_of_pair(NAN, 1.0), "nan");
}

// ---- the differential test ----

struct Notes {
    bool tie = false;   // the precision cuts at an exact half
    bool carry = false; // rounding carries out of the leading digit
};

// What the C library differs in on this value and spec (see the top).
Notes notes_of(long double v, int min_exp, const zqtest::HexSpec &spec) {
    Notes n;
    if (spec.precision < 0 || !std::isfinite(v) || v == 0) return n;
    int x = 0;
    std::string bits = zqtest::significand_bits(v, x);
    if (x < min_exp) bits = std::string(static_cast<size_t>(min_exp - x), '0') + bits;
    size_t cut = 1 + 4 * static_cast<size_t>(spec.precision);
    if (bits.size() <= cut) return n;
    std::string rest = bits.substr(cut);
    n.tie = rest[0] == '1' && rest.find('1', 1) == std::string::npos;
    bool rounds_up = rest[0] == '1';
    bool all_ones = bits.find('0', 1) >= cut && bits[0] == '1';
    n.carry = rounds_up && all_ones;
    return n;
}

zqtest::HexSpec random_spec(std::mt19937_64 &r) {
    zqtest::HexSpec s;
    s.upper = r() % 4 == 0;
    s.minus = r() % 5 == 0;
    s.plus = r() % 5 == 0;
    s.space = r() % 6 == 0;
    s.hash = r() % 6 == 0;
    s.zero = r() % 4 == 0;
    s.width = r() % 3 == 0 ? static_cast<int>(r() % 40) : 0;
    s.precision = r() % 2 == 0 ? static_cast<int>(r() % 32) : -1;
    return s;
}

// A double from a random binade (every one, subnormals included), with a
// random number of significant bits (so short fractions and ties come up).
double random_double(std::mt19937_64 &r) {
    uint64_t field = r() % 2047;
    uint64_t frac = r() & ((uint64_t{1} << 52) - 1);
    int keep = static_cast<int>(r() % 53);
    frac &= ~((uint64_t{1} << (52 - keep)) - 1);
    uint64_t bits = (r() & 1) << 63 | field << 52 | frac;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

TEST(FloatHexDifferential, DoublesAgainstTheModelAndTheCLibrary) {
    std::mt19937_64 r(0x5eed00a1);
    size_t compared = 0, cases = scaled(200000);
    for (size_t i = 0; i < cases; ++i) {
        double v = random_double(r);
        zqtest::HexSpec spec = random_spec(r);
        std::string format = zqtest::hex_format(spec, false);
        std::string got = zq(format.c_str(), v);
        std::string want = zqtest::hex_model(v, DBL_MIN_EXP - 1, spec);
        ASSERT_EQ(got, want) << format << " of " << libc("%a", v);
        Notes n = notes_of(v, DBL_MIN_EXP - 1, spec);
        if (n.tie || n.carry) continue;
        ++compared;
        ASSERT_EQ(got, libc(format.c_str(), v)) << format << " of " << libc("%a", v);
    }
    EXPECT_GE(compared, cases * 3 / 4);
}

// The C library's rounding where it differs is what the model's notes say:
// the notes are checked, not only trusted.
TEST(FloatHexDifferential, TheCLibraryDiffersOnlyWhereNoted) {
    std::mt19937_64 r(0x5eed00a2);
    size_t ties = 0, carries = 0;
    for (size_t i = 0; i < scaled(100000); ++i) {
        double v = random_double(r);
        zqtest::HexSpec spec;
        spec.precision = static_cast<int>(r() % 14);
        std::string format = zqtest::hex_format(spec, false);
        Notes n = notes_of(v, DBL_MIN_EXP - 1, spec);
        std::string got = zq(format.c_str(), v), theirs = libc(format.c_str(), v);
        if (!n.tie && !n.carry) {
            ASSERT_EQ(got, theirs) << format << " of " << libc("%a", v);
            continue;
        }
        ties += n.tie;
        carries += n.carry;
        if (n.carry) { // the C library keeps the binade and prints a leading 2
            EXPECT_NE(theirs.find("0x2"), std::string::npos) << format << " of " << libc("%a", v);
        }
    }
    EXPECT_GT(ties, 100u);
    EXPECT_GT(carries, 10u);
}

// A double in binary128 words, from its own bit fields (never by the
// library's code): every double is a normal binary128 value.
void double_to_binary128(double v, uint64_t &high, uint64_t &low) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    uint64_t frac = bits & ((uint64_t{1} << 52) - 1);
    int field = static_cast<int>(bits >> 52) & 0x7ff;
    int exp2 = field - 1023; // weight of the leading bit
    if (field == 0) {        // a subnormal double: its top bit leads
        int t = 63 - __builtin_clzll(frac);
        exp2 = t - 1074;
        frac = (frac << (52 - t)) & ((uint64_t{1} << 52) - 1);
    }
    high = (bits >> 63) << 63 | static_cast<uint64_t>(exp2 + 16383) << 48 | frac >> 4;
    low = frac << 60;
}

// The general digit reader (two words of significand: binary128) on random
// values and directives, against the model.
TEST(FloatHexDifferential, Binary128WordsAgainstTheModel) {
    std::mt19937_64 r(0x5eed00a4);
    for (size_t i = 0; i < scaled(50000); ++i) {
        double v = random_double(r);
        if (v == 0) continue;
        zqtest::HexSpec spec = random_spec(r);
        uint64_t high, low;
        double_to_binary128(v, high, low);
        zq::engine::directive d;
        d.conv = spec.upper ? 'A' : 'a';
        d.has_precision = spec.precision >= 0;
        d.precision = spec.precision < 0 ? 0 : spec.precision;
        d.width = spec.width;
        d.hash = spec.hash;
        d.just = spec.minus  ? zq::engine::justify::left
                 : spec.zero ? zq::engine::justify::zeros
                             : zq::engine::justify::right;
        d.sign = spec.plus    ? zq::engine::sign_flag::plus
                 : spec.space ? zq::engine::sign_flag::space
                              : zq::engine::sign_flag::none;
        std::string out = zqtest::print_through_engine(
                              [&](zq::engine::sink &s, const zq::engine::directive &dir) {
                                  put_hex_value(s, dir, zq::engine::decode_binary128(high, low),
                                                zq::engine::kWideMinExp);
                              },
                              d)
                              .text;
        ASSERT_EQ(out, zqtest::hex_model(v, zq::engine::kWideMinExp, spec))
            << zqtest::hex_format(spec, false) << " of " << libc("%a", v);
    }
}

#if LDBL_MANT_DIG != 106 // the model's doubling is exact in every format but double-double
// A long double from a random binade, with a random number of significant
// bits.
long double random_long_double(std::mt19937_64 &r) {
    long double m = 0;
    for (int k = 0; k < 2; ++k)
        m = m * 0x1p60L + static_cast<long double>(r() >> 4);
    m = std::ldexp(m, -120); // in [0, 1)
    int keep = 1 + static_cast<int>(r() % LDBL_MANT_DIG);
    m = std::ldexp(std::trunc(std::ldexp(m, keep)), -keep);
    int e = LDBL_MIN_EXP - LDBL_MANT_DIG +
            static_cast<int>(r() % (LDBL_MAX_EXP - LDBL_MIN_EXP + LDBL_MANT_DIG));
    long double v = std::ldexp(m, e);
    if (!std::isfinite(v)) v = LDBL_MAX;
    return (r() & 1) ? -v : v;
}

TEST(FloatHexDifferential, LongDoublesAgainstTheModel) {
    std::mt19937_64 r(0x5eed00a3);
    for (size_t i = 0; i < scaled(100000); ++i) {
        long double v = random_long_double(r);
        zqtest::HexSpec spec = random_spec(r);
        std::string format = zqtest::hex_format(spec, true);
        std::string got = zq(format.c_str(), v);
        ASSERT_EQ(got, zqtest::hex_model(v, LDBL_MIN_EXP - 1, spec))
            << format << " of " << libc("%La", v);
        if (spec.precision < 0) {
            // every digit: the text reads back as the value itself
            ASSERT_EQ(std::strtold(got.c_str(), nullptr), v) << format << ": " << got;
            // and names the value the C library names, in its own leading
            // digit (x87: 8 to f)
            spec.upper = false;
            spec.width = 0;
            std::string theirs = libc("%La", v);
            ASSERT_EQ(zqtest::hex_model(std::strtold(theirs.c_str(), nullptr), LDBL_MIN_EXP - 1,
                                        zqtest::HexSpec{}),
                      zq("%La", v))
                << theirs;
        }
    }
}
#endif

} // namespace
