// SPDX-License-Identifier: MIT
// The kept digits of e and g by an approximate power of ten (see
// float_scaled.hpp for the road and its promise).
//
// The error bound. Let w = v * 10^k, k = -(L + 2), the fraction that the
// road makes as W / 2^256, and 5^k = 5^(56 i) * 5^j with 0 <= j < 56:
//   - the table gives T with T * 2^b <= 5^(56 i) < (T + 1) * 2^b, T >= 2^255;
//   - U = T * 5^j is exact, and cut to its top 256 bits: R = floor(U / 2^s),
//     so 5^k lies in [R, R + 1 + 5^j / 2^s) * 2^(b + s), and 5^j < 2^(s + 1):
//     R * 2^(b + s) is below 5^k by less than 3 * 2^-255 of it;
//   - m * R is exact, and cut to the bits of weight 2^-256 and above.
// So W lies below w * 2^256 by less than w * 2^256 * 3 * 2^-255 + 1 < 7
// units (w < 1). The digits multiply that error with the fraction: after c
// digits the fraction left lies below the exact one by less than 8 * 10^c
// units, which kMargin[c] bounds in units of its top word (a fraction left
// closer to 1 than that is checked in all its words).
#include "engine/float_scaled.hpp"

#include "engine/digits.hpp"
#include "engine/limbs.hpp"
#include "engine/pow5_wide.hpp"
#include "engine/sink.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace zq::engine {
namespace {

// a * b as two words: the low one returned, the high one in hi.
constexpr uint64_t mul_wide(uint64_t a, uint64_t b, uint64_t &hi) {
#if defined(__SIZEOF_INT128__)
    __extension__ typedef unsigned __int128 u128;
    const u128 p = static_cast<u128>(a) * b;
    hi = static_cast<uint64_t>(p >> 64);
    return static_cast<uint64_t>(p);
#else
    const uint64_t al = a & 0xffffffffu, ah = a >> 32, bl = b & 0xffffffffu, bh = b >> 32;
    const uint64_t ll = al * bl, lh = al * bh, hl = ah * bl;
    const uint64_t mid = (ll >> 32) + (lh & 0xffffffffu) + (hl & 0xffffffffu);
    hi = ah * bh + (lh >> 32) + (hl >> 32) + (mid >> 32);
    return (mid << 32) | (ll & 0xffffffffu);
#endif
}

// out[0 .. xn + yn) = x * y, words the lowest first.
constexpr void mul_words(const uint64_t *x, size_t xn, const uint64_t *y, size_t yn,
                         uint64_t *out) {
    for (size_t i = 0; i < xn + yn; ++i)
        out[i] = 0;
    for (size_t i = 0; i < yn; ++i) {
        uint64_t carry = 0;
        for (size_t j = 0; j < xn; ++j) {
            // x[j] * y[i] + out[i + j] + carry < 2^128: the high word never wraps
            uint64_t hi = 0;
            uint64_t lo = mul_wide(x[j], y[i], hi);
            lo += carry;
            hi += lo < carry ? 1 : 0;
            const uint64_t t = out[i + j] + lo;
            hi += t < lo ? 1 : 0;
            out[i + j] = t;
            carry = hi;
        }
        out[i + xn] = carry;
    }
}

// The 64 bits of x (xn words) from bit `at` up; 0 past its words.
constexpr uint64_t bits_from(const uint64_t *x, size_t xn, size_t at) {
    const size_t q = at / 64;
    const unsigned r = static_cast<unsigned>(at % 64);
    const uint64_t lo = q < xn ? x[q] : 0;
    const uint64_t hi = q + 1 < xn ? x[q + 1] : 0;
    return r == 0 ? lo : (lo >> r) | (hi << (64 - r));
}

// 5^0 .. 5^55 in two words each (5^55 < 2^128).
constexpr std::array<std::array<uint64_t, 2>, 56> kPow5Pair = [] {
    std::array<std::array<uint64_t, 2>, 56> t{};
    uint64_t lo = 1, hi = 0;
    for (auto &p : t) {
        p = {lo, hi};
        uint64_t carry = 0;
        lo = mul_wide(lo, 5, carry);
        hi = hi * 5 + carry;
    }
    return t;
}();

// Digits made at most: n + 1, and one leading zero.
constexpr size_t kMadeMax = kScaledKept + 2;

// kMargin[c] = floor(8 * 10^c / 2^192) + 2: after c digits the error of
// the fraction left, in units of its top word, is below kMargin[c] - 1.
constexpr std::array<uint64_t, kMadeMax + 1> kMargin = [] {
    std::array<uint64_t, kMadeMax + 1> t{};
    uint64_t x[5] = {8, 0, 0, 0, 0}; // 8 * 10^c < 2^256 for c <= 72
    for (auto &m : t) {
        m = x[3] + 2;
        uint64_t carry = 0;
        for (auto &w : x) {
            uint64_t hi = 0;
            const uint64_t lo = mul_wide(w, 10, hi);
            w = lo + carry;
            carry = hi + (w < lo ? 1 : 0);
        }
    }
    return t;
}();
static_assert(kMargin[kMadeMax] < (uint64_t{1} << 52), "the margin stays far below a unit");

// f = frac(f * m), f a 256-bit fraction; returns the integer part.
inline uint64_t times_fraction(uint64_t (&f)[4], uint64_t m) {
    uint64_t carry = 0;
    for (auto &w : f) {
        uint64_t hi = 0;
        const uint64_t lo = mul_wide(w, m, hi);
        w = lo + carry;
        carry = hi + (w < lo ? 1 : 0);
    }
    return carry;
}

// Whether f + 8 * 10^c < 2^256 (f a 256-bit fraction, 8 * 10^c of the
// same units): the fine form of the check that kMargin makes on the top
// word alone, for a fraction left within 2^-62 of a unit of the next digit.
bool below_one(const uint64_t (&f)[4], size_t c) {
    uint64_t e[4] = {8, 0, 0, 0};
    for (size_t left = c; left > 0;) {
        const size_t step = left < 18 ? left : 18;
        times_fraction(e, kPow10x64[step]); // 8 * 10^c < 2^256: nothing leaves the top
        left -= step;
    }
    uint64_t carry = 0;
    for (size_t w = 0; w < 4; ++w) {
        const uint64_t t = f[w] + carry;
        const uint64_t sum = t + e[w];
        carry = (t < carry || sum < t) ? 1 : 0;
    }
    return carry == 0;
}

// Whether m (four 32-bit limbs, the lowest first) is a multiple of 5; if
// so it is divided by 5.
bool take_five(uint32_t (&m)[4]) {
    uint32_t q[4];
    uint64_t rest = 0;
    for (size_t i = 4; i-- > 0;) {
        const uint64_t cur = (rest << 32) | m[i];
        q[i] = static_cast<uint32_t>(cur / 5);
        rest = cur % 5;
    }
    if (rest != 0) return false;
    for (size_t i = 0; i < 4; ++i)
        m[i] = q[i];
    return true;
}

// Whether the significant digits of v surely end at or before the n-th
// (its decimal exponent being low or low + 1): then the rest behind them is
// zero, and the approximation, lying below the value, cannot tell it from
// a rest just below a unit of the last digit. With m odd, v = m * 2^e has
// its last digit at 10^e's place (a 5) when e < 0, and else loses
// min(e, the fives in m) trailing zeros; so S, its count of significant
// digits, is S0 or S0 + 1, S0 taken at the exponent low; the digits
// surely end in time when n > S0.
bool surely_short(const fvalue &v, int64_t low, uint64_t n) {
    const unsigned tz = v.lo != 0 ? static_cast<unsigned>(std::countr_zero(v.lo))
                                  : 64 + static_cast<unsigned>(std::countr_zero(v.hi));
    const int64_t e = int64_t{v.exp2} + tz;
    if (e < 0) return static_cast<int64_t>(n) > low + 1 - e;
    // n > low + 1 - min(e, fives in m) asks for `need` fives
    const int64_t need = low + 2 - static_cast<int64_t>(n);
    if (need <= 0) return true;
    if (need > e || need > 55) return false; // m < 2^128 holds at most 55 fives
    const uint64_t hi = tz >= 64 ? 0 : tz == 0 ? v.hi : v.hi >> tz;
    const uint64_t lo = tz >= 64  ? v.hi >> (tz - 64)
                        : tz == 0 ? v.lo
                                  : (v.lo >> tz) | (v.hi << (64 - tz));
    if (hi == 0) return need < static_cast<int64_t>(kPow5.size()) && lo % kPow5[need] == 0;
    uint32_t m[4] = {static_cast<uint32_t>(lo), static_cast<uint32_t>(lo >> 32),
                     static_cast<uint32_t>(hi), static_cast<uint32_t>(hi >> 32)};
    for (int64_t fives = 0; fives < need; ++fives)
        if (!take_five(m)) return false;
    return true;
}

} // namespace

bool scaled_digits(const fvalue &v, uint64_t n, char *dig, int64_t &lead) {
    if (v.kind != fkind::finite || n == 0 || n > kScaledKept) return false;
    if (v.hi == 0 && v.lo == 0) return false;
    // the significand with its top bit at bit 127
    const int bits = v.hi != 0 ? 128 - std::countl_zero(v.hi) : 64 - std::countl_zero(v.lo);
    const int64_t top = int64_t{v.exp2} + bits - 1; // |v| in [2^top, 2^(top + 1))
    if (top < -17000 || top > 17000) return false;
    const int64_t low = (top * 646456993) >> 31; // floor(top * log10 2) for |top| <= 17000
    if (surely_short(v, low, n)) return false;
    const auto z = static_cast<unsigned>(128 - bits);
    uint64_t m[2] = {v.lo, v.hi};
    if (z >= 64) {
        m[1] = m[0] << (z - 64);
        m[0] = 0;
    } else if (z > 0) {
        m[1] = (m[1] << z) | (m[0] >> (64 - z));
        m[0] <<= z;
    }
    // |v| * 10^k in [0.01, 1): its decimal exponent is low or low + 1
    const int64_t k = -(low + 2);
    const int64_t i = k >= 0 ? k / kPow5WideStep : -((-k + kPow5WideStep - 1) / kPow5WideStep);
    const auto j = static_cast<size_t>(k - i * kPow5WideStep);
    if (i < kPow5WideLow || i > kPow5WideHigh) return false;
    const pow5_wide &t = kPow5Wide[i - kPow5WideLow];
    // R = the top 256 bits of T * 5^j, of weight 2^(t.exp2 + s)
    uint64_t r[4] = {t.w[0], t.w[1], t.w[2], t.w[3]};
    int64_t s = 0;
    if (j != 0) {
        uint64_t u[6];
        mul_words(t.w, 4, kPow5Pair[j].data(), 2, u);
        const int ubits = u[5] != 0 ? 384 - std::countl_zero(u[5]) : 320 - std::countl_zero(u[4]);
        s = ubits - 256;
        for (size_t w = 0; w < 4; ++w)
            r[w] = bits_from(u, 6, static_cast<size_t>(s) + 64 * w);
    }
    // W = m * R * 2^x: its bits from 2^-256 up are the fraction
    uint64_t p[6];
    mul_words(r, 4, m, 2, p);
    const int64_t x = int64_t{v.exp2} - z + t.exp2 + s + k + 256;
    if (x > -64 || x < -256) return false; // never: x lies in [-135, -127]
    const auto at = static_cast<size_t>(-x);
    if (bits_from(p, 6, at + 256) != 0) return false; // never: w < 1
    uint64_t f[4];
    for (size_t w = 0; w < 4; ++w)
        f[w] = bits_from(p, 6, at + 64 * w);
    // n + 1 digits from the first significant one, made 18 at a time: the
    // first digit of w is 0 when the exponent is low, and then one more
    char made[kMadeMax];
    size_t need = static_cast<size_t>(n) + 1, have = 0;
    while (have < need) {
        const size_t c = need - have < 18 ? need - have : 18;
        to_fixed(times_fraction(f, kPow10x64[c]), made + have, c);
        if (have == 0 && made[0] == '0') ++need;
        have += c;
    }
    // the exact fraction left lies in [f, f + error): no carry may reach
    // the digits made, and a first dropped 5 needs a rest above zero
    if (f[3] > UINT64_MAX - (kMargin[have] - 1) && !below_one(f, have)) return false;
    const char *first = made + (need - (n + 1));
    const auto dropped = static_cast<unsigned>(first[n] - '0');
    if (dropped == 5 && (f[0] | f[1] | f[2] | f[3]) == 0) return false;
    lead = low + 1 - static_cast<int64_t>(need - (n + 1));
    copy_bytes(dig, first, static_cast<size_t>(n));
    if (dropped >= 5 && add_one_char(dig, static_cast<size_t>(n))) {
        dig[0] = '1'; // 9.99 -> 10.0: the rest are zeros already
        ++lead;
    }
    return true;
}

} // namespace zq::engine
