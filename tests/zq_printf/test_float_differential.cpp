// SPDX-License-Identifier: MIT
// Differential test of %f and %Lf against the C library.
//
// The C library prints the exact decimal expansion of a binary value when
// asked for as many fraction digits as the value has, so it is an
// independent source of the exact digits. This test takes those digits,
// rounds them itself by zq_printf's rule (half up at precision 1 and more,
// half to even at precision 0), applies sign flags, "#", "0", "-" and the
// width with its own small formatter, and compares with zq_printf byte for
// byte. Values come from every binade of both types, with integers, halves
// and exact ties at the precision drawn on purpose. The seed is fixed, so a
// failure repeats.
#include "capture.hpp"
#include "float_cases.hpp"
#include "x87_bits.hpp"
#include "zq_printf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Case = zqtest::FloatCase;
using zqtest::exact_fraction_digits;
using Generator = zqtest::FloatGenerator;
using zqtest::make_case;

// Prints every case with zq_printf under one capture and compares each
// piece of the output with its expected text. Returns the failures found.
int run_batch(std::vector<Case> &cases) {
    std::vector<int> results(cases.size());
    auto captured = zqtest::capture_stdout([&] {
        for (size_t i = 0; i < cases.size(); ++i) {
            const Case &c = cases[i];
            results[i] = c.is_long ? zq_printf(c.format.c_str(), c.value)
                                   : zq_printf(c.format.c_str(), static_cast<double>(c.value));
        }
        return 0;
    });
    int failures = 0;
    size_t at = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        std::string got = results[i] >= 0 && at + results[i] <= captured.out.size()
                              ? captured.out.substr(at, static_cast<size_t>(results[i]))
                              : std::string("<result ") + std::to_string(results[i]) + ">";
        if (results[i] > 0) at += static_cast<size_t>(results[i]);
        if (got != c.expected || results[i] != static_cast<int>(c.expected.size())) {
            if (++failures <= 10) {
                char value[64];
                std::snprintf(value, sizeof value, "%La", c.value);
                ADD_FAILURE() << "format '" << c.format << "' value " << value << "\n  expected '"
                              << c.expected << "'\n  zq_printf '" << got << "'";
            }
            if (results[i] != static_cast<int>(c.expected.size())) return failures; // lost sync
        }
    }
    return failures;
}

constexpr size_t kBatch = 2000;

void run_values(uint64_t seed, int doubles, int longs_near, int longs_far) {
    Generator gen(seed);
    std::vector<Case> batch;
    int failures = 0;
    auto flush = [&] {
        failures += run_batch(batch);
        batch.clear();
        ASSERT_LT(failures, 10) << "stopping after the first failures";
    };
    for (int i = 0; i < doubles; ++i) {
        int tie = -1;
        double d = gen.next_double(tie);
        batch.push_back(make_case(d, false, gen.precision(tie), gen.flags(), gen.width()));
        if (batch.size() == kBatch) flush();
    }
    // Long doubles near the double range, and from the whole range of the
    // platform's format (x87 and binary128: up to 4933 integer digits and
    // 16445 or 16494 fraction digits).
    constexpr int kLowest = LDBL_MIN_EXP - LDBL_MANT_DIG; // of the smallest subnormal
    for (int i = 0; i < longs_near + longs_far; ++i) {
        long double v = i < longs_near ? gen.next_long(std::max(-1100, kLowest), 1100)
                                       : gen.next_long(kLowest, LDBL_MAX_EXP - 1);
        batch.push_back(make_case(v, true, gen.precision(-1), gen.flags(), gen.width()));
        if (batch.size() == kBatch) flush();
    }
    if (!batch.empty()) flush();
    EXPECT_EQ(failures, 0);
}

// Case counts in percent of the full run: a cross build, whose tests run
// emulated, draws fewer cases from the same generators.
#ifndef ZQ_DIFFERENTIAL_PERCENT
#define ZQ_DIFFERENTIAL_PERCENT 100
#endif
constexpr int scaled(int count) {
    return std::max(1, count * ZQ_DIFFERENTIAL_PERCENT / 100);
}

TEST(FloatDifferential, DoublesFromEveryBinade) {
    run_values(0x5eed0001, scaled(100000), 0, 0);
}

TEST(FloatDifferential, LongDoubles) {
    run_values(0x5eed0002, 0, scaled(20000), scaled(1500));
}

// Significands with long runs of ones, whose bits spread over 128 once the
// fraction is aligned to whole base-10^9 limbs: every exponent from the
// integers down through the first fraction limbs, and the subnormal end,
// printed to their last digit.
#if LDBL_MANT_DIG == 64
TEST(FloatDifferential, SignificandsOfOnesAtEveryAlignment) {
    const uint64_t mants[] = {~uint64_t{0}, 0xFFFFFFFFFFFFFF01, 0xFFFFFFFF00000001,
                              0xC000000000000001};
    std::vector<int> fields;
    for (int field = 16383 - 40; field <= 16383 + 70; ++field)
        fields.push_back(field);
    for (int field : {1, 2, 3, 100, 1000, 16383 - 1100})
        fields.push_back(field);
    std::vector<Case> batch;
    for (uint64_t m : mants)
        for (int field : fields) {
            long double v = zqtest::x87_from_bits(static_cast<unsigned>(field), m);
            int k = exact_fraction_digits(v); // to the last digit, and one short of it
            batch.push_back(make_case(v, true, k, "", 0));
            if (k > 0) batch.push_back(make_case(v, true, k - 1, "+", 0));
        }
    EXPECT_EQ(run_batch(batch), 0);
}
#endif

// Precisions at and past the exact digits of values with long expansions.
TEST(FloatDifferential, FullExpansions) {
    Generator gen(0x5eed0003);
    std::vector<Case> batch;
    for (int i = 0; i < scaled(500); ++i) {
        int tie = -1;
        double d = gen.next_double(tie);
        int k = exact_fraction_digits(d);
        for (int p : {k, k + 1, k > 0 ? k - 1 : 0})
            batch.push_back(make_case(d, false, p, gen.flags(), gen.width()));
    }
    EXPECT_EQ(run_batch(batch), 0);
}

// Cut positions of tiny and huge values: precisions just before, at and
// just after the first significant digit, where the digits made start past
// the leading zeros known from the exponent; a few digits further; and the
// last digits, where the one before the last stops on an exact tie (every
// such value ends in 5). The values one unit in the last place below a
// power of ten start with a run of nines, so rounding carries through the
// first significant digits into the leading zeros.
TEST(FloatDifferential, CutsAroundTheFirstDigit) {
    // read at run time: a narrower long double has no 1e-4500 (0 or inf,
    // left out below)
    std::vector<long double> longs = {LDBL_TRUE_MIN, LDBL_MIN, LDBL_MAX};
    for (const char *text : {"1e-4500", "1e-4000", "1e-1000", "1e-300", "1e-30", "0.1", "1e30",
                             "1e300", "1e1000", "1e4000"})
        longs.push_back(std::strtold(text, nullptr));
    const double doubles[] = {DBL_TRUE_MIN, DBL_MIN, 1e-300, 1e-30, 0.1, 1e30, 1e300, DBL_MAX};
    std::vector<Case> batch;
    auto add = [&](long double v, bool is_long) {
        std::string exact = zqtest::exact_text(v, is_long);
        size_t point = exact.find('.');
        int k = exact_fraction_digits(v);
        int z = point == std::string::npos // leading zero digits of the fraction
                    ? 0
                    : static_cast<int>(exact.find_first_not_of('0', point + 1) - point - 1);
        std::vector<int> ps = {0, 6, k - 2, k - 1, k, k + 1};
        for (int p = z - 2; p <= z + 3; ++p)
            ps.push_back(p);
        for (int p : {z + 9, z + 17, z + 18, z + 19, z + 37})
            ps.push_back(p);
        for (int p : ps)
            if (p >= 0 && p <= k + 1) {
                batch.push_back(make_case(v, is_long, p, "", 0));
                batch.push_back(make_case(-v, is_long, p, "+#", 0));
            }
    };
    for (long double v : longs)
        if (v != 0 && std::isfinite(v))
            for (long double w : {v, std::nextafter(v, 0.0L), std::nextafter(v, HUGE_VALL)})
                if (std::isfinite(w)) add(w, true);
    for (double v : doubles)
        for (double w : {v, std::nextafter(v, 0.0), std::nextafter(v, HUGE_VAL)})
            if (std::isfinite(w) && w != 0) add(w, false);
    EXPECT_EQ(run_batch(batch), 0);
}

} // namespace
