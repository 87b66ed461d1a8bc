// SPDX-License-Identifier: MIT
// The exact decimal expansion of a float, in base-10^9 limbs, and its
// rounding.
//
// With the trailing zero bits dropped, |value| = m * 2^e2 with m odd. For
// e2 >= 0 the value is the integer m * 2^e2. For e2 < 0 it has exactly
// k = -e2 fraction digits, the last of them a 5: the fraction bits f give
// f / 2^k = f * 5^k / 10^k. The fraction is kept as the number f * 5^k * 10^s
// (s making k + s a multiple of nine) over K = (k + s) / 9 limbs counted from
// the point: limb i after the point is frac[K - 1 - i], and the limbs past
// the stored ones are leading zeros never stored. Integer and fraction are
// thus both aligned at the point, so two expansions can be added or
// subtracted limb by limb.
//
// The storage is the caller's: expand() needs storage_for(value) limbs. The
// printer keeps them on its stack frame, sized for the format's extremes.
#pragma once

#include "engine/float_value.hpp"
#include "engine/limbs.hpp"

#include <cstddef>
#include <cstdint>

namespace zq::engine {

struct decimal {
    uint32_t *ip = nullptr; // integer limbs, little-endian
    size_t in = 0;          // their count; 0 for an integer part of 0
    uint32_t *fp = nullptr; // fraction limbs, little-endian (see above)
    size_t fn = 0;          // stored fraction limbs
    size_t fk = 0;          // fraction limbs from the point (K)
    size_t digits = 0;      // fraction digits known (k, or p once cut); 0 for an integer
    size_t cap = 0;         // room at fp (or at ip for an integer)
    bool truncated = false; // digits past `digits` not made, and not all 0 (expand_cut)
    uint32_t small[8];      // the integer part when the value has a fraction

    uint32_t frac_limb(size_t i) const {
        size_t j = fk - 1 - i;
        return j < fn ? fp[j] : 0;
    }
};

// Limbs of storage that expand() needs for this finite value; the bound for
// a whole format is storage_bound(min_exp2, max_bits).
size_t storage_for(const fvalue &v);
constexpr size_t storage_bound(int min_exp2, int max_bits) {
    size_t a = pow2_room(static_cast<uint32_t>(max_bits));
    size_t b = pow5_room(static_cast<uint32_t>(-min_exp2) + kLimbDigits - 1);
    return (a > b ? a : b) + 2;
}

// Expands a finite nonzero value into storage of `cap` limbs (at least
// storage_for(v)). False, with nothing expanded, when cap is too small.
bool expand(const fvalue &v, uint32_t *storage, size_t cap, decimal &out);

// The exact sum a + b of two finite nonzero values whose signs may differ
// (the two parts of a double-double): both are expanded, then added or
// subtracted limb by limb, aligned at the point. `negative` receives the
// sum's sign (false for a sum of zero). Needs sum_storage_for(a, b) limbs;
// false, with nothing expanded, when cap is smaller. Built with the pair's
// printer (formats/double_double.cpp).
size_t sum_storage_for(const fvalue &a, const fvalue &b);
constexpr size_t sum_storage_bound(int min_exp2, int max_bits) {
    return 3 * storage_bound(min_exp2, max_bits) + 2 + (static_cast<size_t>(-min_exp2) + 8) / 9;
}
bool expand_sum(const fvalue &a, const fvalue &b, uint32_t *storage, size_t cap, decimal &out,
                bool &negative);

// The one rounding rule of every float conversion (f, e, g, and a on its
// binary rest), given how the dropped rest compares with half a unit of the
// last kept digit (-1 below, 0 equal, 1 above), whether that last kept digit
// is odd, and how many digits the printed style keeps after its point
// (`after_point`: the precision for f, e and a; for g the precision of the
// style it prints). Above a half rounds up, below it down; an exact half
// rounds up when the style keeps a digit after the point, else to an even
// last digit. For f the last kept digit at precision 0 is the units digit.
constexpr bool rest_rounds_up(int versus_half, bool last_odd, uint64_t after_point) {
    if (after_point >= 1) return versus_half >= 0;
    return versus_half > 0 || (versus_half == 0 && last_odd);
}

// The same rule given the first dropped digit and whether any nonzero digit
// follows it.
constexpr bool rounds_up(unsigned digit, bool rest_nonzero, bool last_odd, uint64_t after_point) {
    int versus_half = digit > 5 || (digit == 5 && rest_nonzero) ? 1 : digit == 5 ? 0 : -1;
    return rest_rounds_up(versus_half, last_odd, after_point);
}

// The digits of an exact expansion, apart from rounding: the weight of the
// most significant digit (its digit is that of 10^leading_exponent(x); 0
// for the value zero), and any digit by its weight (0 past the expansion).
// Valid on the exact expansions of expand() and expand_sum(), and after
// round_at_position for the digits it keeps.
int64_t leading_exponent(const decimal &x);
unsigned digit_at(const decimal &x, int64_t weight);
// Writes the n digits of weights 10^top, 10^(top - 1), ... to out; returns
// the end of what it wrote.
char *put_digits(const decimal &x, int64_t top, uint64_t n, char *out);
// Streams the same digits through s, a chunk at a time.
void stream_digits(struct sink &s, const decimal &x, int64_t top, uint64_t n);

// The one rounding step, at a signed position: keeps the digits of weight
// 10^-q and above (q fraction digits; a negative q falls inside the integer
// part, as e and g round), and rounds by rest_rounds_up with the parity of
// the digit of weight 10^-q and `after_point`, the digits the printed style
// keeps after its point. Exact: it reads every dropped digit of an exact
// expansion. The carry runs up through the integer part (999.5 -> 1000);
// the dropped digits are left as they were, and only the kept ones may be
// read afterwards. A q at or past every digit changes nothing.
void round_at_position(decimal &x, int64_t q, uint64_t after_point);

// Rounds at precision p for f: round_at_position(x, p, p).
void round_at(decimal &x, uint64_t p);

// Expands a finite nonzero value rounded at precision p, making only the
// fraction digits up to p: the leading zeros that the exponent alone proves
// are skipped, and the rounding compares the binary rest with the half, so
// the cost follows the digits kept, not the digits the value has.
// x.digits is min(p, exact fraction digits); the digits behind p are never
// made. Needs no more storage than expand() (storage_for(v)); false, with
// nothing expanded, when cap is too small.
bool expand_at(const fvalue &v, uint64_t p, uint32_t *storage, size_t cap, decimal &out);
// The same on 32-bit binary words, as targets without a 128-bit integer
// type run it (there expand_at is this road): the tests' entry to it on
// every platform, in the tests' object library alone
// (formats/narrow_road.cpp).
bool expand_at_narrow(const fvalue &v, uint64_t p, uint32_t *storage, size_t cap, decimal &out);

// The same digits up to precision p cut, not rounded: x.truncated says
// whether a nonzero rest lies behind them, so that round_at_position can
// round at any position before p. The cost follows the digits made, as
// expand_at's. False, with nothing expanded, when cap is too small or when
// no digit up to p is nonzero (the caller then expands the whole value).
bool expand_cut(const fvalue &v, uint64_t p, uint32_t *storage, size_t cap, decimal &out);

// Integer digits (1 for an integer part of 0).
uint64_t integer_digits(const decimal &x);

// Writes the integer digits, then (when `point`) ".", then the first
// `shown` fraction digits (shown <= x.digits). A Body for write_to_width.
struct decimal_body {
    const decimal *x;
    bool point;
    uint64_t shown;
    uint64_t size() const;
    char *write_to(char *p) const;
    void stream(struct sink &s) const;
};

} // namespace zq::engine
