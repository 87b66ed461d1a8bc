// SPDX-License-Identifier: MIT
// The short road of the f conversion: the digits of a value whose integer
// part fits 64 bits and whose fraction has at most 127 binary places, rounded
// at a precision, with 128-bit integer products instead of the limb
// expansion. Exact: every digit and the rounding decision come from integer
// arithmetic on the value's own bits, so the result is the one the limb
// expansion gives. Values out of its reach are declined, never approximated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zq::engine {

// Places before the point: the 20 digits of the largest 64-bit integer part
// and one for a rounding carry (9.96 -> 10.0).
inline constexpr size_t kFixedFastIntegerRoom = 21;
// Fraction digits fixed_fast makes at most. A fraction of k < 128 binary
// places has k decimal digits; a step starts before the last of them and
// makes no more digits than fit beside k bits in 128, so it ends before
// digit 128.
inline constexpr size_t kFixedFastFractionRoom = 128;
// Characters a caller lends fixed_fast: the integer digits, the point and
// the fraction digits.
inline constexpr size_t kFixedFastRoom = kFixedFastIntegerRoom + 1 + kFixedFastFractionRoom;

// Digits rounded at the precision p, as one text: the integer digits
// (without leading zeros, "0" for none), ".", and the first `frac_len` of the
// p fraction digits; the rest of the p are zeros.
struct fixed_digits {
    const char *integer;
    size_t int_len;
    size_t frac_len; // <= p

    // The integer digits alone, or with the point and the fraction digits.
    std::string_view text(bool point) const {
        return {integer, int_len + (point ? 1 + frac_len : 0)};
    }
};

// The digits of sig * 2^exp2 rounded at precision p: half up from p >= 1 on,
// half to even at p == 0. False when the value is out of reach (an integer
// part of 2^64 or more, or fraction digits needing more than 128 bits);
// `room` and `out` are then unspecified.
bool fixed_fast(uint64_t sig, int32_t exp2, uint64_t p, char *room, fixed_digits &out);

// The same digits cut at precision p instead of rounded: `rest` says
// whether a nonzero rest lies behind them (the value has more digits), so
// that a caller can round at a position of its own among them. Also false
// when no digit up to p is significant (a value below 10^-p).
bool fixed_fast_cut(uint64_t sig, int32_t exp2, uint64_t p, char *room, fixed_digits &out,
                    bool &rest);

// The highest precision fixed_fast_parts takes (10^19 < 2^64).
inline constexpr uint64_t kFixedPartsMaxPrecision = 19;

// The usual case of fixed_fast as numbers, for a caller that writes the
// digits where they stay: the integer part and the p fraction digits
// (below 10^p) of sig * 2^exp2 rounded at p <= 19, for an integer part
// below 2^64 and a fraction of fewer than 64 binary places. False for any
// other value or precision (fixed_fast may still take it).
bool fixed_fast_parts(uint64_t sig, int32_t exp2, uint64_t p, uint64_t &whole, uint64_t &fraction);

} // namespace zq::engine
