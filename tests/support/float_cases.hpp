// SPDX-License-Identifier: MIT
// Random %f and %Lf cases shared by the float differential tests: values
// from every binade of double and long double, with integers, halves and
// exact ties at the precision drawn on purpose, random flags, widths and
// precisions, and the expected text from the independent model in
// float_reference.hpp (zq's rounding rule: half up at precision 1 and more,
// half to even at precision 0).
#pragma once

#include "float_reference.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace zqtest {

struct FloatCase {
    long double value; // a double's value when !is_long
    bool is_long;
    int precision;
    std::string flags;
    int width;
    std::string format;   // built from the above
    std::string expected; // from the reference
};

class FloatGenerator {
  public:
    explicit FloatGenerator(uint64_t seed) : rng_(seed) {}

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

inline FloatCase make_case(long double v, bool is_long, int precision, const std::string &flags,
                           int width) {
    FloatCase c{v, is_long, precision, flags, width, "", ""};
    c.format = "%" + flags + (width > 0 ? std::to_string(width) : "") + "." +
               std::to_string(precision) + (is_long ? "Lf" : "f");
    c.expected = reference(exact_text(v, is_long), precision, flags, width);
    return c;
}

} // namespace zqtest
