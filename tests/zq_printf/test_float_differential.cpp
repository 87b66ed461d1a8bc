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
#include "float_reference.hpp"
#include "zq_printf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

struct Case {
    long double value; // a double's value when !is_long
    bool is_long;
    int precision;
    std::string flags;
    int width;
    std::string format;   // built from the above
    std::string expected; // from the reference
};

using zqtest::exact_fraction_digits;
using zqtest::exact_text;
using zqtest::reference;

class Generator {
  public:
    explicit Generator(uint64_t seed) : rng_(seed) {}

    uint64_t bits() { return rng_(); }
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool coin(int percent) { return uniform(0, 99) < percent; }

    // A double from a random binade (subnormals included) or a special class.
    double next_double(int &tie_precision) {
        tie_precision = -1;
        int kind = uniform(0, 9);
        if (kind == 0) // an integer
            return std::ldexp(static_cast<double>(bits() >> 11), -uniform(0, 40));
        if (kind == 1) { // an exact tie: m / 2^j ends in a 5 at digit j
            int j = uniform(1, 60);
            uint64_t m = (bits() >> uniform(11, 63)) | 1;
            tie_precision = j - 1;
            return std::ldexp(static_cast<double>(m), -j);
        }
        if (kind == 2) // a half
            return static_cast<double>(bits() >> uniform(12, 63)) + 0.5;
        uint64_t field = static_cast<uint64_t>(uniform(0, 2046)); // 0: subnormal
        uint64_t b = (field << 52) | (bits() >> 12) | (bits() & (uint64_t{1} << 63));
        if (coin(10)) b &= ~((uint64_t{1} << uniform(0, 52)) - 1); // few set bits
        double d;
        std::memcpy(&d, &b, sizeof d);
        return d;
    }

    // A long double of this platform's format: LDBL_MANT_DIG random
    // significand bits (sometimes only the top few), the leading bit's
    // binary exponent drawn from lo..hi, rounded into the subnormals below
    // LDBL_MIN_EXP, either sign.
    long double next_long(int lo, int hi) {
        int trailing_zeros = coin(20) ? uniform(0, LDBL_MANT_DIG - 1) : 0;
        long double m = 0; // an integer below 2^LDBL_MANT_DIG
        for (int have = 0; have < LDBL_MANT_DIG;) {
            int take = std::min(32, LDBL_MANT_DIG - have);
            uint64_t chunk = bits() >> (64 - take);
            if (have == 0) chunk |= uint64_t{1} << (take - 1);          // the leading bit
            int zeros = trailing_zeros - (LDBL_MANT_DIG - have - take); // in this chunk
            if (zeros > 0) chunk &= ~((uint64_t{1} << std::min(zeros, take)) - 1);
            m = std::ldexp(m, take) + static_cast<long double>(chunk);
            have += take;
        }
        long double v = std::ldexp(m, uniform(lo, hi) - (LDBL_MANT_DIG - 1));
        if (v == 0) v = std::numeric_limits<long double>::denorm_min();
        // double-double: a significand rounded up at the top exponent overflows
        if (std::isinf(v)) v = std::numeric_limits<long double>::max();
        return coin(50) ? -v : v;
    }

    int precision(int tie) {
        if (tie >= 0 && coin(70)) return tie;
        int r = uniform(0, 9);
        if (r < 5) return uniform(0, 20);
        return uniform(0, 1100);
    }

    std::string flags() {
        std::string f;
        for (char c : {'-', '+', ' ', '0', '#'})
            if (coin(20)) f += c;
        return f;
    }

    int width() { return coin(60) ? 0 : coin(90) ? uniform(1, 40) : uniform(40, 1300); }

  private:
    std::mt19937_64 rng_;
};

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

Case make_case(long double v, bool is_long, int precision, const std::string &flags, int width) {
    Case c{v, is_long, precision, flags, width, "", ""};
    c.format = "%" + flags + (width > 0 ? std::to_string(width) : "") + "." +
               std::to_string(precision) + (is_long ? "Lf" : "f");
    c.expected = reference(exact_text(v, is_long), precision, flags, width);
    return c;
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

} // namespace
