// SPDX-License-Identifier: MIT
// With the trailing zero bits dropped, |value| = m * 2^-k for k > 0. The
// integer part is m >> k and the fraction f / 2^k with f < 2^k. Each step
// multiplies what is left of the fraction by 10^j, in 128 bits: the bits from
// k up are the next j digits, the low k bits what is left. After p digits the
// remainder, compared with 2^(k-1), decides the rounding with no error: above
// it rounds up, below down, equal is the exact tie. j is as large as keeps
// the product within 128 bits, and at most 19 (10^19 < 2^64).
#include "engine/float_fast.hpp"

#include "engine/debug.hpp"
#include "engine/digits.hpp"
#include "engine/float_decimal.hpp"

#include <bit>

namespace zq::engine {

#if defined(__SIZEOF_INT128__)
namespace {

__extension__ typedef unsigned __int128 u128;

constexpr unsigned kMaxStep = 19;

// The integer digits end here in `room`; the point follows, then the
// fraction.
constexpr size_t kPoint = kFixedFastIntegerRoom;

// Decimal digits that surely fit beside a number of `bits` bits in 128 bits:
// floor((128 - bits) * log10(2)).
constexpr unsigned room_digits(unsigned bits) {
    return static_cast<unsigned>(floor_log10_pow2(128 - bits));
}

// Writes the integer part so that it ends at the point; the point itself.
size_t put_integer(char *room, uint64_t whole, fixed_digits &out) {
    size_t n = to_decimal(whole, room + kPoint);
    room[kPoint] = '.';
    out.integer = room + kPoint - n;
    out.int_len = n;
    out.frac_len = 0;
    return n;
}

// One product for p <= 19 digits of f * 2^-k, f < 2^k, where f * 10^p
// fits W (k < 64 in 64 bits; a fraction f < 2^64 of k < 128 places in 128
// bits): sets the p fraction digits as a number, rounded (kCut false; a
// carry out of them adds one to `whole`, 0.999.. -> 1.000..) or cut,
// `rest` then saying whether anything nonzero lies behind.
template <bool kCut, class W>
[[gnu::always_inline]] inline void one_product(W f, uint64_t k, uint64_t p, uint64_t &whole,
                                               uint64_t &q, bool &rest) {
    const W mask = (W{1} << k) - 1;
    const u128 t = static_cast<u128>(f) * kPow10x64[p];
    q = static_cast<uint64_t>(t >> k);
    const W r = static_cast<W>(t) & mask;
    const W half = W{1} << (k - 1);
    if (kCut) {
        rest = r != 0;
    } else if (rest_rounds_up(r < half ? -1 : r > half, (whole & 1) != 0, p)) {
        if (++q == kPow10x64[p]) {
            q = 0;
            ++whole; // whole < 2^63: no wrap
        }
    }
}

} // namespace

namespace {

// The digits of sig * 2^exp2 at precision p: rounded (kCut false), or cut
// there with `rest` saying whether anything nonzero lies behind (kCut).
template <bool kCut>
bool make_fixed(uint64_t sig, int32_t exp2, uint64_t p, char *room, fixed_digits &out, bool &rest) {
    char *frac = room + kPoint + 1;
    rest = false;
    if (sig == 0) {
        put_integer(room, 0, out);
        return true;
    }
    const int tz = std::countr_zero(sig);
    const uint64_t m = sig >> tz;
    const int64_t e2 = int64_t{exp2} + tz;
    const unsigned bits = 64 - static_cast<unsigned>(std::countl_zero(m));
    if (e2 >= 0) { // an integer: no fraction digits, nothing to round
        if (bits + static_cast<uint64_t>(e2) > 64) return false;
        put_integer(room, m << e2, out);
        return true;
    }
    const uint64_t k = static_cast<uint64_t>(-e2);
    if (k < 64 && p <= kMaxStep) {
        uint64_t whole = m >> k, q = 0;
        one_product<kCut>(m & ((uint64_t{1} << k) - 1), k, p, whole, q, rest);
        put_integer(room, whole, out);
        if (p <= 9) {
            to_fixed_small(static_cast<uint32_t>(q), frac, p);
        } else if (p <= 18) { // two fixed-point runs that do not wait on each other
            to_fixed_short(q, frac, p);
        } else {
            to_fixed(q, frac, p);
        }
        out.frac_len = p;
        return true;
    }
    const uint64_t whole = k >= 64 ? 0 : m >> k;
    const uint64_t f = k >= 64 ? m : m & ((uint64_t{1} << k) - 1); // odd, so nonzero
    put_integer(room, whole, out);

    const unsigned fbits = 64 - static_cast<unsigned>(std::countl_zero(f));
    if (k >= 128) {
        // f * 10^p < 2^(fbits + 4p) <= 2^(k-1): every digit is zero and the
        // rest lies below the half, so nothing rounds up; cut, no digit is
        // significant, and the caller needs one
        return !kCut && p < (k - fbits) / 4;
    }
    const u128 mask = (u128{1} << k) - 1;
    u128 r = f;
    unsigned rbits = fbits;
    uint64_t made = 0;
    while (made < p && r != 0) {
        uint64_t j = p - made;
        unsigned fit = room_digits(rbits);
        if (fit > kMaxStep) fit = kMaxStep;
        if (j > fit) j = fit;
        if (j == 0) return false;
        u128 t = r * kPow10x64[j];
        to_fixed(static_cast<uint64_t>(t >> k), frac + made, j);
        r = t & mask;
        rbits = static_cast<unsigned>(k);
        made += j;
        ZQ_DEBUG_ASSERT(made <= kFixedFastFractionRoom);
    }
    out.frac_len = made;
    if (made < p || r == 0) return true; // exact: the digits end before p
    if (kCut) {
        rest = true;
        return true;
    }
    const u128 half = u128{1} << (k - 1);
    if (!rest_rounds_up(r < half ? -1 : r > half, (whole & 1) != 0, p)) return true;
    if (p >= 1 && !add_one_char(frac, p)) return true;
    if (add_one_char(room + kPoint - out.int_len, out.int_len)) { // 9.96 -> 10.0
        *(room + kPoint - out.int_len - 1) = '1';
        --out.integer;
        ++out.int_len;
    }
    return true;
}

} // namespace

bool fixed_fast(uint64_t sig, int32_t exp2, uint64_t p, char *room, fixed_digits &out) {
    bool rest;
    return make_fixed<false>(sig, exp2, p, room, out, rest);
}

bool fixed_fast_cut(uint64_t sig, int32_t exp2, uint64_t p, char *room, fixed_digits &out,
                    bool &rest) {
    return make_fixed<true>(sig, exp2, p, room, out, rest);
}

bool fixed_fast_parts(uint64_t sig, int32_t exp2, uint64_t p, uint64_t &whole, uint64_t &fraction) {
    static_assert(kFixedPartsMaxPrecision == kMaxStep);
    if (sig == 0 || p > kMaxStep) return false;
    const int tz = std::countr_zero(sig);
    const uint64_t m = sig >> tz;
    const int64_t e2 = int64_t{exp2} + tz;
    if (e2 >= 0) { // an integer: the fraction digits are zeros
        const unsigned bits = 64 - static_cast<unsigned>(std::countl_zero(m));
        if (bits + static_cast<uint64_t>(e2) > 64) return false;
        whole = m << e2;
        fraction = 0;
        return true;
    }
    const auto k = static_cast<uint64_t>(-e2);
    bool rest;
    if (k < 64) {
        whole = m >> k;
        one_product<false>(m & ((uint64_t{1} << k) - 1), k, p, whole, fraction, rest);
        return true;
    }
    if (k >= 128) return false; // below 2^-64: fixed_fast's digits are all zeros
    whole = 0;
    one_product<false>(u128{m}, k, p, whole, fraction, rest);
    return true;
}

#else
// Without a 128-bit integer type (32-bit targets) the short road declines
// every value, and the full expansion prints it.
bool fixed_fast(uint64_t, int32_t, uint64_t, char *, fixed_digits &) {
    return false;
}

bool fixed_fast_cut(uint64_t, int32_t, uint64_t, char *, fixed_digits &, bool &) {
    return false;
}

bool fixed_fast_parts(uint64_t, int32_t, uint64_t, uint64_t &, uint64_t &) {
    return false;
}
#endif

} // namespace zq::engine
