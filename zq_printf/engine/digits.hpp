// SPDX-License-Identifier: MIT
// Digits of integers: the one table of decimal digit pairs, and writers of
// a 64-bit value's digits in base 10, 8 and 16 (and any base up to 16).
#pragma once

#include "engine/powers.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace zq::engine {

inline constexpr char kLowerDigits[] = "0123456789abcdef";
inline constexpr char kUpperDigits[] = "0123456789ABCDEF";

// Room for the digits of any 64-bit value in any base from 2 up, and in the
// bases the conversions use (8, 10, 16): a small frame matters on a signal
// stack.
inline constexpr size_t kMaxDigits = 64;
inline constexpr size_t kIntDigits = 24;

// "00" to "99": decimal digits two at a time, one division by 100 (a
// multiplication once compiled) per pair.
inline constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> t{};
    for (int v = 0; v < 100; ++v) {
        t[2 * v] = static_cast<char>('0' + v / 10);
        t[2 * v + 1] = static_cast<char>('0' + v % 10);
    }
    return t;
}();

inline void put_pair(char *p, uint32_t v) {
    std::memcpy(p, kDigitPairs.data() + 2 * v, 2);
}

// 10^0 .. 10^19: every power of ten below 2^64.
inline constexpr std::array<uint64_t, 20> kPow10x64 = powers_of<uint64_t, 20>(10);

// floor(n * log10(2)), the decimal digits a power of two 2^n surely has
// past its first: exact for n < 681, and beyond that the same or one less
// (1233 / 4096 lies just below log10(2)), never more.
constexpr uint64_t floor_log10_pow2(uint64_t n) {
    return (n * 1233) >> 12;
}

// Adds one unit to a number whose places run from the least significant,
// at `least`, to `end`, each from `zero` to `top` (limbs of base 10^9,
// digits as characters or as numbers); true when the carry leaves the most
// significant place, every place then `zero`. The one carry of the float
// roads and the named rounding steps.
template <class It, class T> constexpr bool add_one(It least, It end, T zero, T top) {
    for (; least != end; ++least) {
        if (*least != top) {
            ++*least;
            return false;
        }
        *least = zero;
    }
    return true;
}

// The same for n decimal characters, most significant first.
inline bool add_one_char(char *digits, size_t n) {
    return add_one(std::make_reverse_iterator(digits + n), std::make_reverse_iterator(digits), '0',
                   '9');
}

// Writes the decimal digits of value so that they end just before `end`;
// returns their count (zero has one digit). Two digits per division by 100,
// in 32-bit arithmetic (a cheaper multiplication once compiled) as soon as
// the value fits.
inline size_t to_decimal(uint64_t value, char *end) {
    char *p = end;
    while (value > UINT32_MAX) {
        p -= 2;
        put_pair(p, static_cast<uint32_t>(value % 100));
        value /= 100;
    }
    auto v = static_cast<uint32_t>(value);
    while (v >= 100) {
        p -= 2;
        put_pair(p, v % 100);
        v /= 100;
    }
    if (v >= 10) {
        p -= 2;
        put_pair(p, v);
    } else {
        *--p = static_cast<char>('0' + v);
    }
    return static_cast<size_t>(end - p);
}

// Digits of a power-of-two base: shifts and masks, no division.
inline size_t to_pow2_digits(uint64_t value, unsigned bits, const char *table, char *end) {
    char *p = end;
    const uint64_t mask = (uint64_t{1} << bits) - 1;
    do {
        *--p = table[value & mask];
        value >>= bits;
    } while (value != 0);
    return static_cast<size_t>(end - p);
}

// The digits of value in base (2..16, from table) written backwards to end
// just before `end`; returns their count. Constant bases fold the dispatch.
inline size_t to_digits(uint64_t value, unsigned base, const char *table, char *end) {
    switch (base) {
    case 10:
        if (table[0] == '0' && table[9] == '9') return to_decimal(value, end);
        break;
    case 8:
        return to_pow2_digits(value, 3, table, end);
    case 16:
        return to_pow2_digits(value, 4, table, end);
    default:
        break;
    }
    char *p = end;
    do {
        *--p = table[value % base];
        value /= base;
    } while (value != 0);
    return static_cast<size_t>(end - p);
}

// Nine digits of v < 10^9, leading zeros included. v / 10^8 is taken as a
// fixed-point number with 57 fraction bits, rounded up; its integer part is
// the first digit, and each further pair is the integer part of what is left
// times 100. The rounding error stays below 10^9 / 2^57 of a unit, too little
// to reach the next pair even after four multiplications by 100.
inline void put_nine(char *p, uint32_t v) {
    constexpr uint64_t kScale = (uint64_t{1} << 57) / 100000000 + 1;
    constexpr uint64_t kFrac = (uint64_t{1} << 57) - 1;
    uint64_t t = uint64_t{v} * kScale;
    p[0] = static_cast<char>('0' + (t >> 57));
    for (int k = 0; k < 4; ++k) {
        t = (t & kFrac) * 100;
        put_pair(p + 1 + 2 * k, static_cast<uint32_t>(t >> 57));
    }
}

// Writes v as exactly `width` characters (width <= 20), leading zeros.
inline void to_fixed(uint64_t v, char *out, size_t width) {
    char *p = out + width;
    while (p - out >= 2) {
        p -= 2;
        put_pair(p, static_cast<uint32_t>(v % 100));
        v /= 100;
    }
    if (p != out) *out = static_cast<char>('0' + v % 10);
}

// Writes v < 10^width (width <= 9) as exactly `width` characters, leading
// zeros: v over the power of ten of its leading digit (odd width) or pair
// (even width), in 57-bit fixed point rounded up, then one multiplication
// per further pair, none of them waiting on a division (the error stays
// below 10^17 / 2^57 of a unit, too little to reach the next pair).
inline void to_fixed_small(uint32_t v, char *out, size_t width) {
    constexpr uint64_t kFrac = (uint64_t{1} << 57) - 1;
    static constexpr std::array<uint64_t, 10> kScale = [] {
        std::array<uint64_t, 10> t{};
        for (size_t n = 1; n < t.size(); ++n) {
            uint64_t d = 1;
            for (size_t i = 0; i < (n % 2 != 0 ? n - 1 : n - 2); ++i)
                d *= 10;
            t[n] = (uint64_t{1} << 57) / d + ((uint64_t{1} << 57) % d != 0);
        }
        return t;
    }();
    if (width == 0) return;
    uint64_t t = uint64_t{v} * kScale[width];
    if (width % 2 != 0) {
        *out++ = static_cast<char>('0' + (t >> 57));
    } else {
        put_pair(out, static_cast<uint32_t>(t >> 57));
        out += 2;
    }
    for (size_t k = (width - 1) / 2; k > 0; --k) {
        t = (t & kFrac) * 100;
        put_pair(out, static_cast<uint32_t>(t >> 57));
        out += 2;
    }
}

// Writes v < 10^width (width <= 18) as exactly `width` characters, leading
// zeros: to_fixed_small on the low nine digits and on the rest, two runs
// that do not wait on each other, where to_fixed waits on one division per
// pair.
inline void to_fixed_short(uint64_t v, char *out, size_t width) {
    if (width <= 9) return to_fixed_small(static_cast<uint32_t>(v), out, width);
    const uint64_t high = v / 1000000000;
    to_fixed_small(static_cast<uint32_t>(high), out, width - 9);
    to_fixed_small(static_cast<uint32_t>(v - high * 1000000000), out + width - 9, 9);
}

// How many decimal digits v has. With b bits, v has t or t + 1 digits,
// t = floor(b * log10 2) (floor_log10_pow2 is exact for 32 bits). Zero
// has one digit, as one has; setting the low bit makes no even value gain a
// digit.
inline size_t decimal_length(uint32_t v) {
    v |= 1;
    auto t = static_cast<uint32_t>(floor_log10_pow2(static_cast<uint32_t>(std::bit_width(v))));
    return t + (v >= kPow10x64[t]);
}

// How many decimal digits a 64-bit v has (floor_log10_pow2 is exact for 64
// bits; 10^19 is the last power of ten below 2^64).
inline size_t decimal_length64(uint64_t v) {
    v |= 1;
    auto t = static_cast<size_t>(floor_log10_pow2(static_cast<uint64_t>(std::bit_width(v))));
    return t + (v >= kPow10x64[t]);
}

// Writes the decimal digits of v forward from p (at most 10); returns their
// count. Below ten digits each pair after the first digit or pair is one
// fixed-point multiplication (to_fixed_small), none waiting on a division;
// a tenth digit is split off first.
inline size_t put_decimal32(char *p, uint32_t v) {
    size_t n = decimal_length(v);
    if (n < 10) {
        to_fixed_small(v, p, n);
        return n;
    }
    uint32_t top = v / 1000000000; // 1 to 4
    p[0] = static_cast<char>('0' + top);
    put_nine(p + 1, v - top * 1000000000);
    return 10;
}

} // namespace zq::engine
