// SPDX-License-Identifier: MIT
// Wide-base numbers for the exact float engine.
//
// A number is a little-endian run of 32-bit limbs in base 10^9: limb 0 holds
// the nine lowest decimal digits. m * 2^e and m * 5^k (m up to 128 bits) are
// built from constexpr tables of powers, at a cost proportional to the
// digits the result has. Callers own every buffer and size it with
// pow2_room / pow5_room; nothing here allocates.
#pragma once

#include "engine/powers.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace zq::engine {

inline constexpr uint32_t kBase = 1000000000u;
inline constexpr unsigned kLimbDigits = 9;

// Limbs that m * 2^e (m < 2^128) needs, with room for the table product.
// 2^e has e * log10(2) = 0.30103 e digits, 0.033448 e limbs of nine;
// 31 / 900 = 0.034444 is above it. The 12 hold m's 128 bits (39 digits,
// five limbs), the rounding of both divisions, and the table product's
// limbs written past the result (mul_into writes na + nb of them).
constexpr size_t pow2_room(uint32_t e) {
    return (static_cast<size_t>(e) * 31) / 900 + 12;
}
// Limbs that m * 5^k (m < 2^128) needs, with room for the table product.
// 5^k has k * log10(5) = 0.69897 k digits, 0.077663 k limbs of nine;
// 7 / 90 = 0.077778 is above it. The 12 hold m and the rounding, as above.
constexpr size_t pow5_room(uint32_t k) {
    return (static_cast<size_t>(k) * 7) / 90 + 12;
}

// 5^0 .. 5^27, every power of five that fits 64 bits: the one table of small
// powers of five.
inline constexpr std::array<uint64_t, 28> kPow5 = powers_of<uint64_t, 28>(5);

// 10^0 .. 10^9.
inline constexpr std::array<uint32_t, 10> kPow10 = powers_of<uint32_t, 10>(10);

// a *= m in place, for m <= 2^34 (a limb times m plus a carry fits 64 bits);
// a needs room for the limbs the product gains. Returns the new length.
constexpr size_t mul_small(uint32_t *a, size_t n, uint64_t m) {
    uint64_t carry = 0;
    for (size_t i = 0; i < n; ++i) {
        uint64_t cur = a[i] * m + carry;
        a[i] = static_cast<uint32_t>(cur % kBase);
        carry = cur / kBase;
    }
    while (carry != 0) {
        a[n++] = static_cast<uint32_t>(carry % kBase);
        carry /= kBase;
    }
    return n;
}

// The limbs of v (at most three). Returns the length (0 for v == 0).
constexpr size_t from_u64(uint32_t *out, uint64_t v) {
    size_t n = 0;
    while (v != 0) {
        out[n++] = static_cast<uint32_t>(v % kBase);
        v /= kBase;
    }
    return n;
}

// The limbs of hi * 2^64 + lo (at most five; out has room for six).
size_t from_u128(uint32_t *out, uint64_t hi, uint64_t lo);

// out = (hi:lo) * 2^e; out has pow2_room(e) limbs. Returns the length.
size_t u128_times_pow2(uint64_t hi, uint64_t lo, uint32_t e, uint32_t *out);
// The highest k for which u128_times_pow5 is one table product (every
// double's fraction); past it, one more pass over the limbs per 5^13.
inline constexpr uint32_t kPow5TableReach = 13 * 82 + 12;
// out = (hi:lo) * 5^k; out has pow5_room(k) limbs. Returns the length.
size_t u128_times_pow5(uint64_t hi, uint64_t lo, uint32_t k, uint32_t *out);

// Decimal digits of a limb (1 for 0).
inline unsigned limb_digits(uint32_t v) {
    unsigned n = 1;
    while (n < kLimbDigits && v >= kPow10[n])
        ++n;
    return n;
}

// Writes the number as exactly `width` characters, with leading zeros; a
// number of more digits keeps only its `width` lowest ones.
void limbs_to_fixed(const uint32_t *a, size_t n, char *out, size_t width);

} // namespace zq::engine
