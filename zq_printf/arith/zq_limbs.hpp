// Wide-base numbers for the exact float engine.
//
// A number is a little-endian run of 32-bit limbs in base 10^9: limb 0 holds
// the nine lowest decimal digits. The engine builds m * 2^e and m * 5^k in
// this form, from constexpr tables of powers, at a cost proportional to the
// digits the result has; the digit-array operations of the public header are
// thin wrappers over the same functions. Callers own every buffer and size
// it with pow2_room / pow5_room; nothing here allocates.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zq::arith {

inline constexpr uint32_t kBase = 1000000000u;

// Limbs that m * 2^e (m < 2^64) needs, with slack for the table product.
constexpr size_t pow2_room(uint32_t e) { return (static_cast<size_t>(e) * 31) / 900 + 12; }
// Limbs that m * 5^k (m < 2^64) needs, with slack for the table product.
constexpr size_t pow5_room(uint32_t k) { return (static_cast<size_t>(k) * 7) / 90 + 12; }
// Decimal digits that a number of `bits` bits can have.
constexpr size_t digits_of_bits(uint64_t bits) { return static_cast<size_t>(bits * 30103 / 100000 + 2); }

// a *= m in place, for m <= 2^34 (so a limb times m plus a carry fits 64
// bits); a needs room for the limbs the product gains. Returns the new length.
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

// out = m * 2^e; out has pow2_room(e) limbs. Returns the length.
size_t u64_times_pow2(uint64_t m, uint32_t e, uint32_t *out);
// out = m * 5^k; out has pow5_room(k) limbs. Returns the length.
size_t u64_times_pow5(uint64_t m, uint32_t k, uint32_t *out);

// Writes the number without leading zeros ("0" for an empty run); returns the
// count of characters written.
size_t limbs_to_chars(const uint32_t *a, size_t n, char *out);
// Writes the number as exactly `width` characters, with leading zeros; a
// number of more digits keeps only its `width` lowest ones. Only the first
// `limit` characters are promised: limbs wholly behind them are skipped.
void limbs_to_fixed(const uint32_t *a, size_t n, char *out, size_t width,
                    size_t limit = SIZE_MAX);
// Writes v without leading zeros ("0" for 0); returns the count.
size_t u64_to_chars(uint64_t v, char *out);
// Writes v as exactly `width` characters (width <= 20), leading zeros.
void u64_to_fixed(uint64_t v, char *out, size_t width);

} // namespace zq::arith
