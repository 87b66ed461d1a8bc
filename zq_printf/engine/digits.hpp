// Digits of integers: the one table of decimal digit pairs, and writers of
// a 64-bit value's digits in base 10, 8 and 16 (and any base up to 16).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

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
    p[0] = kDigitPairs[2 * v];
    p[1] = kDigitPairs[2 * v + 1];
}

// Writes the decimal digits of value so that they end just before `end`;
// returns their count (zero has one digit).
inline size_t to_decimal(uint64_t value, char *end) {
    char *p = end;
    while (value >= 100) {
        p -= 2;
        put_pair(p, static_cast<uint32_t>(value % 100));
        value /= 100;
    }
    if (value >= 10) {
        p -= 2;
        put_pair(p, static_cast<uint32_t>(value));
    } else {
        *--p = static_cast<char>('0' + value);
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

// Nine digits of v < 10^9, leading zeros included.
inline void put_nine(char *p, uint32_t v) {
    uint32_t hi = v / 100000000;
    uint32_t lo = v % 100000000;
    p[0] = static_cast<char>('0' + hi);
    put_pair(p + 1, lo / 1000000);
    put_pair(p + 3, lo / 10000 % 100);
    put_pair(p + 5, lo / 100 % 100);
    put_pair(p + 7, lo % 100);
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

} // namespace zq::engine
