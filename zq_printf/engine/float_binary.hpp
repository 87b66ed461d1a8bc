// SPDX-License-Identifier: MIT
// The exact road's binary side (float_decimal.cpp): a significand as 128
// bits, its odd form, one unit added at a precision, and the rounded or cut
// expansion at a precision on words of 32 or 64 bits (expand_at_with).
// Internal to the engine; a header so that the road on 32-bit words, which
// ships only where there is no 128-bit integer type, is also built into the
// tests' objects (formats/narrow_road.cpp) and tested everywhere. Every unit
// that includes it gets its own copy, as a unit's own helpers.
#pragma once

#include "engine/debug.hpp"
#include "engine/digits.hpp"
#include "engine/float_decimal.hpp"

#include <bit>
#include <cstring>

namespace zq::engine {
namespace {

struct bits128 {
    uint64_t hi, lo;
};

unsigned bit_length(bits128 m) {
    return m.hi != 0 ? 128 - static_cast<unsigned>(std::countl_zero(m.hi))
                     : 64 - static_cast<unsigned>(std::countl_zero(m.lo));
}

bits128 shift_right(bits128 m, unsigned n) {
    if (n == 0) return m;
    if (n >= 128) return {0, 0};
    if (n >= 64) return {0, m.hi >> (n - 64)};
    return {m.hi >> n, (m.lo >> n) | (m.hi << (64 - n))};
}

bits128 low_bits(bits128 m, unsigned n) {
    if (n >= 128) return m;
    if (n >= 64) return {n == 64 ? 0 : m.hi & ((uint64_t{1} << (n - 64)) - 1), m.lo};
    return {0, n == 0 ? 0 : m.lo & ((uint64_t{1} << n) - 1)};
}

// m odd and its exponent.
struct odd_form {
    bits128 m;
    int64_t e2;
};

odd_form normalise(const fvalue &v) {
    bits128 m{v.hi, v.lo};
    unsigned tz = m.lo != 0 ? static_cast<unsigned>(std::countr_zero(m.lo))
                            : 64 + static_cast<unsigned>(std::countr_zero(m.hi));
    return {shift_right(m, tz), int64_t{v.exp2} + tz};
}

// Adds one unit of the last kept place, at precision p: into the fraction
// limbs (a leading zero limb becomes a stored one), the carry running into
// the integer part.
void add_unit(decimal &x, uint64_t p) {
    if (p > 0) {
        uint64_t q = p - 1; // the last digit kept
        size_t i = static_cast<size_t>(q / kLimbDigits);
        uint32_t add = kPow10[kLimbDigits - 1 - q % kLimbDigits];
        for (;;) {
            size_t j = x.fk - 1 - i;
            while (x.fn <= j) { // a leading zero limb becomes a stored one
                ZQ_DEBUG_ASSERT(x.fn < x.cap);
                x.fp[x.fn++] = 0;
            }
            x.fp[j] += add;
            if (x.fp[j] < kBase) return;
            x.fp[j] -= kBase;
            if (i == 0) break; // the carry reaches the integer part
            --i;
            add = 1;
        }
    }
    ZQ_DEBUG_ASSERT(x.in < sizeof x.small / sizeof x.small[0] || x.ip != x.small);
    if (add_one(x.ip, x.ip + x.in, uint32_t{0}, kBase - 1)) x.ip[x.in++] = 1;
}

// The fraction f / 2^k in binary, with digits taken off its top: X * 5^j
// over 2^(b - j) is X * 10^j over 2^b, so multiplying by 5^j and lowering
// the binary point by j bits moves j digits above the point, where they are
// the integer X >> (b - j) < 10^j, and X keeps the bits below. The rest is
// odd (f is, and so is every 5^j), so it stays nonzero until b reaches 0,
// the last digit. Words are Word wide, kept little-endian in the caller's
// 32-bit storage.
template <class Word> struct binary_road;

template <> struct binary_road<uint32_t> {
    using wide = uint64_t;
    static constexpr unsigned kBuildStep = 13; // 5^13 < 2^32
    static constexpr unsigned kDigitStep = 9;  // one limb a pass
    static uint32_t load(const uint32_t *w, size_t i) { return w[i]; }
    static void store(uint32_t *w, size_t i, uint32_t v) { w[i] = v; }
};

#if defined(__SIZEOF_INT128__)
template <> struct binary_road<uint64_t> {
    __extension__ typedef unsigned __int128 wide;
    static constexpr unsigned kBuildStep = 27; // 5^27 < 2^64
    static constexpr unsigned kDigitStep = 18; // two limbs a pass: 10^18 < 2^64
    // a word is the bytes of two limbs of storage, in native order: only
    // load and store ever read them
    static uint64_t load(const uint32_t *w, size_t i) {
        uint64_t v;
        std::memcpy(&v, w + 2 * i, sizeof v);
        return v;
    }
    static void store(uint32_t *w, size_t i, uint64_t v) { std::memcpy(w + 2 * i, &v, sizeof v); }
};
#endif

template <class Word> constexpr unsigned kWordBits = 8 * sizeof(Word);

// Words that b bits take, in 32-bit units of storage.
template <class Word> size_t storage_words(uint64_t b) {
    constexpr unsigned bits = kWordBits<Word>;
    return static_cast<size_t>((b + bits - 1) / bits) * (bits / 32);
}

// w[0, n) *= m; returns the carry out of the top word.
template <class Word> Word multiply(uint32_t *w, size_t n, Word m) {
    using road = binary_road<Word>;
    Word carry = 0;
    for (size_t i = 0; i < n; ++i) {
        typename road::wide t = typename road::wide{road::load(w, i)} * m + carry;
        road::store(w, i, static_cast<Word>(t));
        carry = static_cast<Word>(t >> kWordBits<Word>);
    }
    return carry;
}

// X = f * 5^s, written over storage_words(b) words (X < 2^b).
template <class Word> void build(bits128 f, uint64_t s, uint64_t b, uint32_t *w) {
    using road = binary_road<Word>;
    constexpr unsigned bits = kWordBits<Word>;
    size_t n = 0;
    for (unsigned at = 0; at < 128; at += bits) {
        bits128 part = shift_right(f, at);
        if (part.hi == 0 && part.lo == 0) break;
        road::store(w, n++, static_cast<Word>(part.lo));
    }
    for (uint64_t left = s; left > 0;) {
        unsigned j = left < road::kBuildStep ? static_cast<unsigned>(left) : road::kBuildStep;
        Word carry = multiply<Word>(w, n, static_cast<Word>(kPow5[j]));
        if (carry != 0) road::store(w, n++, carry);
        left -= j;
    }
    size_t words = storage_words<Word>(b) / (bits / 32);
    ZQ_DEBUG_ASSERT(n <= words);
    for (; n < words; ++n)
        road::store(w, n, 0);
}

// X *= 5^j and b -= j: returns the next j digits (below 10^j) from the bits
// at b and up, and clears them from X.
template <class Word> uint64_t next_digits(uint32_t *w, uint64_t &b, unsigned j) {
    using road = binary_road<Word>;
    constexpr unsigned bits = kWordBits<Word>;
    size_t n = static_cast<size_t>((b + bits - 1) / bits);
    Word carry = multiply<Word>(w, n, static_cast<Word>(kPow5[j]));
    b -= j;
    size_t q = static_cast<size_t>(b / bits);
    unsigned r = static_cast<unsigned>(b % bits);
    auto word = [&](size_t i) -> uint64_t { return i < n ? road::load(w, i) : i == n ? carry : 0; };
    // the digits fill fewer bits than a word: two words hold them
    uint64_t digits = word(q) >> r;
    if (r != 0) digits |= word(q + 1) << (bits - r);
    if (r != 0 && q < n) road::store(w, q, road::load(w, q) & ((Word{1} << r) - 1));
    return digits;
}

// How X compares with 2^(b - 1), the half of the last place made: -1, 0 or
// 1. X < 2^b, b >= 1.
template <class Word> int versus_half(const uint32_t *w, uint64_t b) {
    using road = binary_road<Word>;
    constexpr unsigned bits = kWordBits<Word>;
    size_t q = static_cast<size_t>((b - 1) / bits);
    unsigned r = static_cast<unsigned>((b - 1) % bits);
    Word top = road::load(w, q);
    if ((top >> r) == 0) return -1;
    if (top != Word{1} << r) return 1;
    for (size_t i = 0; i < q; ++i)
        if (road::load(w, i) != 0) return 1;
    return 0;
}

// Leading zero digits of a fraction below 2^(fbits - k), from below:
// 2^(fbits - k) <= 10^-z for z = floor((k - fbits) * log10(2)).
uint64_t leading_zero_digits(uint64_t k, unsigned fbits) {
    return floor_log10_pow2(k - fbits);
}

// Rounds at p, or with kCut makes the digits up to p and marks a rest.
template <class Word, bool kCut = false>
bool expand_at_with(const fvalue &v, uint64_t p, uint32_t *storage, size_t cap, decimal &out) {
    odd_form f = normalise(v);
    if (f.e2 >= 0) return expand(v, storage, cap, out); // an integer: nothing to cut
    auto k = static_cast<uint64_t>(-f.e2);
    bits128 frac = low_bits(f.m, static_cast<unsigned>(k < 128 ? k : 128));
    uint64_t kept = p < k ? p : k; // fraction digits made
    uint64_t z = leading_zero_digits(k, bit_length(frac));
    // Within the table of powers of five (every double) the whole expansion
    // is one table product, cheaper than the passes here once more than a
    // couple of them are needed.
    if (k + kLimbDigits - 1 <= kPow5TableReach && kept > z + 2 * binary_road<Word>::kDigitStep) {
        if (!expand(v, storage, cap, out)) return false;
        if (!kCut) round_at(out, p);
        return true;
    }
    uint64_t s = z - z % kLimbDigits; // zero digits skipped, whole limbs
    size_t fk = static_cast<size_t>((kept + kLimbDigits - 1) / kLimbDigits);
    size_t limbs = kept < z ? 0 : fk - static_cast<size_t>(s / kLimbDigits);
    // The made limbs fill the top of storage downwards, most significant
    // first, one limb kept free above them for a rounding carry; X stays at
    // the bottom. A pass makes a limb per nine digits and X loses a word's
    // worth of bits per 32 digits, so the two meet last at the end.
    size_t need = limbs + static_cast<size_t>((k - kept + 31) / 32) + 4;
    if (cap < need) return false; // never with storage_for(v) limbs
    out = decimal{};
    bits128 whole = shift_right(f.m, static_cast<unsigned>(k < 128 ? k : 128));
    out.ip = out.small;
    out.in = from_u128(out.small, whole.hi, whole.lo);
    out.digits = static_cast<size_t>(kept);
    out.fk = fk;
    out.fp = storage + cap - 1 - limbs;
    out.cap = limbs + 1;
    // kept < z: every kept digit is 0 and the rest is below a tenth of the
    // last place kept, so nothing rounds
    if (kept < z) return !kCut;

    uint64_t b = k - s;
    build<Word>(frac, s, b, storage);
    uint32_t *limb = out.fp + limbs;
    for (uint64_t made = 0, want = kept - s; made < want;) {
        uint64_t left = want - made;
        unsigned j = left >= binary_road<Word>::kDigitStep ? binary_road<Word>::kDigitStep
                     : left > kLimbDigits                  ? kLimbDigits
                                                           : static_cast<unsigned>(left);
        uint64_t digits = next_digits<Word>(storage, b, j);
        if (j > kLimbDigits) {
            *--limb = static_cast<uint32_t>(digits / kBase);
            *--limb = static_cast<uint32_t>(digits % kBase);
        } else { // the last limb made ends with zeros past the digits
            *--limb = static_cast<uint32_t>(digits) * kPow10[kLimbDigits - j];
        }
        made += j;
        ZQ_DEBUG_ASSERT(limb >= storage + storage_words<Word>(b));
    }
    out.fn = limbs;
    if (kept == k) return true; // every digit: exact
    if (kCut) {                 // the rest is odd, so never zero
        out.truncated = true;
        return true;
    }
    bool odd = out.in != 0 && (out.small[0] & 1) != 0;
    if (rest_rounds_up(versus_half<Word>(storage, b), odd, p)) add_unit(out, p);
    return true;
}

} // namespace
} // namespace zq::engine
