// SPDX-License-Identifier: MIT
// Differential test of %e, %E, %g and %G (double and long double) against
// the C library.
//
// Each case's expected text comes from the independent model in
// exp_reference.hpp, on the C library's exact digits of the value. The
// C library's own output must match that model too, except where the two
// are documented to differ: an exact tie at the rounding position (glibc
// rounds the binary value half to even in every style; zq rounds half up
// when the style keeps a digit after the point), "%#g" whose rounding moves
// the exponent (glibc drops the kept zeros: "%#.4g" of 9999.99 prints
// "1.e+04", C says "1.000e+04"), and double-double long doubles, where the
// model's digits are the exact sum of the two parts. Values come from every
// binade of both types; ties are drawn on purpose. The seed is fixed.
#include "engine/convert.hpp"
#include "engine/float_value.hpp"
#include "engine/sink.hpp"
#include "engine_text.hpp"

#include "decimal_sum.hpp"
#include "exp_reference.hpp"
#include "float_cases.hpp"
#include "zq_printf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifndef ZQ_DIFFERENTIAL_PERCENT
#define ZQ_DIFFERENTIAL_PERCENT 100
#endif

namespace {

constexpr int scaled(int count) {
    return std::max(1, count * ZQ_DIFFERENTIAL_PERCENT / 100);
}

// The exact text of a value, nan and inf as %f prints them.
std::string exact_of(long double v, bool is_long) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
#if LDBL_MANT_DIG == 106
    if (is_long) { // the exact sum of the two parts
        double parts[2];
        static_assert(sizeof parts == sizeof v);
        std::memcpy(parts, &v, sizeof parts);
        std::string sum = zqtest::add_texts(zqtest::exact_text(parts[0], false),
                                            zqtest::exact_text(parts[1], false));
        return std::signbit(parts[0]) && sum[0] != '-' && sum == "0" ? "-0" : sum;
    }
#endif
    return zqtest::exact_text(v, is_long);
}

struct Outcome {
    int failures = 0;
    int checked_against_libc = 0;
};

// Prints one case with zq_snprintf and with the C library; compares both
// with the model as the header says.
void check(long double v, bool is_long, char conv, int precision, const std::string &flags,
           int width, Outcome &out) {
    // built with snprintf: GCC 12 warns wrongly (-Wrestrict) about the same
    // text joined with operator+ on 32-bit targets
    char spec[64];
    char precision_text[16] = "";
    if (precision >= 0) std::snprintf(precision_text, sizeof precision_text, ".%d", precision);
    std::snprintf(spec, sizeof spec, "%%%s%.0d%s%s%c", flags.c_str(), width, precision_text,
                  is_long ? "L" : "", conv);
    std::string format = spec;
    zqtest::ExpResult want =
        zqtest::exp_reference(exact_of(v, is_long), conv, precision, flags, width);
    std::vector<char> buf(want.text.size() + 64);
    int n = is_long ? zq_snprintf(buf.data(), buf.size(), format.c_str(), v)
                    : zq_snprintf(buf.data(), buf.size(), format.c_str(), static_cast<double>(v));
    std::string got(buf.data(), n >= 0 ? std::min(static_cast<size_t>(n), buf.size() - 1) : 0);
    char shown[64];
    std::snprintf(shown, sizeof shown, "%La", v);
    if ((got != want.text || n != static_cast<int>(want.text.size())) && ++out.failures <= 10)
        ADD_FAILURE() << "format '" << format << "' value " << shown << "\n  expected '"
                      << want.text << "'\n  zq_printf '" << got << "' (" << n << ")";
    bool documented = want.tie || (want.carried && flags.find('#') != std::string::npos &&
                                   (conv == 'g' || conv == 'G'));
#if LDBL_MANT_DIG == 106
    documented = documented || is_long;
#endif
    if (documented) return;
    int m = is_long ? std::snprintf(buf.data(), buf.size(), format.c_str(), v)
                    : std::snprintf(buf.data(), buf.size(), format.c_str(), static_cast<double>(v));
    std::string libc(buf.data(), m >= 0 ? std::min(static_cast<size_t>(m), buf.size() - 1) : 0);
    // the sign of a NaN: the C library shows it, zq does not
    if (std::isnan(v)) return;
    ++out.checked_against_libc;
    if (libc != want.text && ++out.failures <= 10)
        ADD_FAILURE() << "the model and the C library differ: format '" << format << "' value "
                      << shown << "\n  model '" << want.text << "'\n  libc  '" << libc << "'";
}

// A precision whose rounding position falls on the value's last digit (a
// 5 for every value with a fraction), so that an exact tie decides it; -1
// when there is none.
int tie_precision(long double v, bool is_long, char conv) {
    zqtest::SignificantDigits s = zqtest::significant_digits(exact_of(v, is_long));
    size_t n = s.digits.size(); // the first dropped digit is the last one
    if (s.digits == "0" || s.digits.back() != '5' || n < 2) return -1;
    if (conv == 'e' || conv == 'E') return static_cast<int>(n - 2);
    return static_cast<int>(n - 1);
}

int draw_precision(zqtest::FloatGenerator &gen, long double v, bool is_long, char conv) {
    if (gen.coin(25)) {
        int t = tie_precision(v, is_long, conv);
        if (t >= 0 && t < 2000) return t;
    }
    int r = gen.uniform(0, 9);
    if (r < 2) return -1; // none: 6
    if (r < 8) return gen.uniform(0, 20);
    return gen.uniform(0, 1100);
}

char draw_conv(zqtest::FloatGenerator &gen) {
    return "eEgG"[gen.uniform(0, 3)];
}

int draw_width(zqtest::FloatGenerator &gen) {
    return gen.coin(60) ? 0 : gen.uniform(1, 40);
}

TEST(FloatExpDifferential, DoublesFromEveryBinade) {
    zqtest::FloatGenerator gen(0x5eed0e01);
    Outcome out;
    for (int i = 0; i < scaled(60000) && out.failures < 10; ++i) {
        int unused = -1;
        double d = gen.next_double(unused);
        if (gen.coin(1)) d = gen.coin(50) ? (gen.coin(50) ? INFINITY : -INFINITY) : NAN;
        if (gen.coin(1)) d = gen.coin(50) ? 0.0 : -0.0;
        char conv = draw_conv(gen);
        check(d, false, conv, draw_precision(gen, d, false, conv), gen.flags(), draw_width(gen),
              out);
    }
    EXPECT_EQ(out.failures, 0);
    EXPECT_GT(out.checked_against_libc, scaled(60000) / 2);
}

TEST(FloatExpDifferential, LongDoubles) {
    zqtest::FloatGenerator gen(0x5eed0e02);
    Outcome out;
    constexpr int kLowest = LDBL_MIN_EXP - LDBL_MANT_DIG;
    const int count = scaled(15000);
    for (int i = 0; i < count && out.failures < 10; ++i) {
        long double v = i < count * 9 / 10 ? gen.next_long(std::max(-1100, kLowest), 1100)
                                           : gen.next_long(kLowest, LDBL_MAX_EXP - 1);
        char conv = draw_conv(gen);
        check(v, true, conv, draw_precision(gen, v, true, conv), gen.flags(), draw_width(gen), out);
    }
    EXPECT_EQ(out.failures, 0);
}

// Long doubles from the lowest and the highest binades, where the kept
// digits come from an approximate power of ten up to 70 of them, at every
// precision from 0 to 80 (both sides of that reach).
TEST(FloatExpDifferential, ExtremeLongDoublesAtShortPrecisions) {
    zqtest::FloatGenerator gen(0x5eed0e05);
    Outcome out;
    constexpr int kLowest = LDBL_MIN_EXP - LDBL_MANT_DIG;
    for (int i = 0; i < scaled(1500) && out.failures < 10; ++i) {
        long double v = gen.coin(50) ? gen.next_long(kLowest, kLowest + 1500)
                                     : gen.next_long(LDBL_MAX_EXP - 1500, LDBL_MAX_EXP - 1);
        char conv = draw_conv(gen);
        check(v, true, conv, gen.uniform(0, 80), gen.flags(), draw_width(gen), out);
    }
    EXPECT_EQ(out.failures, 0);
}

// Values one unit either side of powers of ten, where the rounding carries
// through a run of nines into a new leading digit and the exponent, and g
// may change style; every precision from 0 to 20.
TEST(FloatExpDifferential, AroundPowersOfTen) {
    Outcome out;
    for (int e = -310; e <= 308; e += 7) {
        double p = std::pow(10.0, e);
        if (p == 0 || !std::isfinite(p)) continue;
        for (double v : {p, std::nextafter(p, 0.0), std::nextafter(p, HUGE_VAL)})
            for (char conv : {'e', 'g', 'G'})
                for (int prec = 0; prec <= 20; ++prec)
                    check(v, false, conv, prec, prec % 3 == 0 ? "#" : "", 0, out);
    }
    for (double v : {9.5, 99.5, 0.95, 9.96, 999999.5, 9999995.0, 0.000099995, 0.0001, 0.00001,
                     123456.0, 999999.0, 1e15, 1e16, 1e17})
        for (char conv : {'e', 'E', 'g', 'G'})
            for (int prec = -1; prec <= 18; ++prec)
                for (const char *flags : {"", "#", "+0", "- "})
                    check(v, false, conv, prec, flags, 14, out);
    EXPECT_EQ(out.failures, 0);
}

// Large long doubles kept past 17 digits, where the digits come from the
// rest of a division by 5^c, 18 a step: around every step's edge, up to
// the largest finite value, with exact ties at the first dropped digit
// (10^19 + 50 = (5 * 10^18 + 25) * 2: %.17Le drops a 5 and nothing else).
TEST(FloatExpDifferential, LargeLongDoublesPastSeventeenDigits) {
    zqtest::FloatGenerator gen(0x5eed0e04);
    Outcome out;
    std::vector<long double> values = {LDBL_MAX, std::nextafter(LDBL_MAX, 0.0L),
                                       10000000000000000050.0L, 30000000000000000150.0L,
                                       99999999999999999950.0L};
    for (int e = 70; e < LDBL_MAX_EXP; e += 997) {
        values.push_back(std::ldexp(1.0L, e));
        values.push_back(std::nextafter(std::ldexp(1.0L, e), 0.0L));
    }
    for (int e = 30; e <= LDBL_MAX_10_EXP; e += 613)
        values.push_back(std::pow(10.0L, static_cast<long double>(e)));
    for (int i = 0; i < scaled(40); ++i)
        values.push_back(gen.next_long(64, LDBL_MAX_EXP - 1));
    for (long double v : values) {
        if (out.failures >= 10) break;
        for (char conv : {'e', 'E', 'g', 'G'}) {
            for (int prec : {17, 18, 19, 34, 35, 36, 37, 53, 54, 55, 100})
                check(v, true, conv, prec, prec % 2 == 0 ? "#" : "", 0, out);
            check(v, true, conv, gen.uniform(17, 900), gen.flags(), draw_width(gen), out);
        }
    }
    EXPECT_EQ(out.failures, 0);
}

template <class Print>
std::string through_engine(char conv, int precision, bool hash, Print print) {
    zq::engine::directive d;
    d.conv = conv;
    d.has_precision = true;
    d.precision = precision;
    d.hash = hash;
    return zqtest::print_through_engine(print, d, 128).text;
}

// The short roads (64-bit integers up to 17 kept digits, f's digit maker
// up to 40) against the full expansion, which put_value always takes: every
// precision from 0 to 42 on values around each road's reach.
TEST(FloatExpDifferential, ShortRoadsAgreeWithTheFullExpansion) {
    zqtest::FloatGenerator gen(0x5eed0e03);
    int failures = 0;
    // exact ties (few significant bits) and one unit either side of them,
    // whose digits run 5000...0 and then go on: the rest behind the cut
    std::vector<double> values;
    for (int j = -140; j <= 70; ++j)
        for (double m : {1.0, 3.0, 5.0, 25.0, 125.0, 1.5, 9.765625})
            for (double w : {std::ldexp(m, j), std::nextafter(std::ldexp(m, j), 0.0),
                             std::nextafter(std::ldexp(m, j), HUGE_VAL)})
                values.push_back(w);
    for (int i = 0; i < scaled(3000); ++i) {
        // binary exponents from 2^-140 to 2^70: both sides of every limit
        double m = std::ldexp(static_cast<double>((gen.bits() >> 11) | (uint64_t{1} << 52)), -52);
        if (gen.coin(20)) m = std::ldexp(std::floor(std::ldexp(m, gen.uniform(1, 20))), -20);
        double v = std::ldexp(m, gen.uniform(-140, 70));
        values.push_back(gen.coin(50) ? -v : v);
    }
    for (double v : values) {
        if (failures >= 10) break;
        zq::engine::fvalue decoded = zq::engine::decode_double(v);
        for (char conv : {'e', 'g'})
            for (int p = 0; p <= 42; ++p) {
                bool hash = gen.coin(30);
                std::string fast = through_engine(conv, p, hash, [&](auto &s, const auto &d) {
                    zq::engine::put_double(s, d, v);
                });
                std::string full = through_engine(conv, p, hash, [&](auto &s, const auto &d) {
                    zq::engine::put_value(s, d, decoded);
                });
                if (fast != full && ++failures <= 10)
                    ADD_FAILURE() << std::hexfloat << v << " %" << (hash ? "#" : "") << "." << p
                                  << conv << "\n  short road " << fast << "\n  expansion  " << full;
            }
    }
    EXPECT_EQ(failures, 0);
}

} // namespace
