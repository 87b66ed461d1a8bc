// SPDX-License-Identifier: MIT
// The kept digits of e and g by an approximate power of ten, for any
// significand of up to 128 bits and any exponent the 15-bit exponent
// formats reach: the value times 10^-(L + 2) (L a lower bound on its
// decimal exponent) as a 256-bit binary fraction, from one 256-bit entry
// of a table of 5^(56 i) (engine/pow5_wide.hpp), one exact factor 5^j
// (j < 56) and the significand, each product cut to 256 bits. The fraction
// lies below the exact one by less than 8 units of its last bit; its
// decimal digits are made 18 at a time, by multiplications alone.
//
// The digits and the rounding are taken from the approximation only when
// its error bound decides them: the error, scaled with the digits made,
// may reach neither the next unit of the first dropped digit's place (a
// carry into the kept digits) nor, at a first dropped digit of 5, a rest
// of zero (a possible tie). Then the digits are those of the exact value,
// rounded to nearest; an exact tie never gets here, so the style's tie
// rule is the caller's alone. Otherwise the road declines and the exact
// expansion decides; so it does, without trying, for a value whose digits
// surely end at or before the last kept one (a rest of zero, which the
// approximation from below cannot prove, and a short exact road).
#pragma once

#include "engine/float_value.hpp"

#include <cstdint>

namespace zq::engine {

// The most significant digits the road keeps: with 72 digits made the
// error stays below 2^-13 of a unit of the last one.
inline constexpr uint64_t kScaledKept = 70;

// The n (1 to kScaledKept) significant digits of the finite nonzero v,
// rounded to nearest at n digits, written to dig (n characters), and the
// weight of the first (its digit is that of 10^lead). False, with dig
// unspecified, when the approximation does not decide them or v lies
// outside the table's reach.
bool scaled_digits(const fvalue &v, uint64_t n, char *dig, int64_t &lead);

} // namespace zq::engine
