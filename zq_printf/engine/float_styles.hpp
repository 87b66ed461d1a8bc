// SPDX-License-Identifier: MIT
// The exponent styles of the float conversions, on a value's exact
// expansion: e and E print one digit, the point and the precision's digits
// (default 6), then the exponent of ten in at least two digits ("e+05");
// g and G print P significant digits (the precision, 6 if omitted, 1 if 0)
// in style f when P > X >= -4, X the exponent style e gives after rounding
// at P digits, else in style e, and drop trailing zeros and then a trailing
// point unless "#" is given. Both round with the one rule
// (rest_rounds_up) at the last digit the printed style keeps.
#pragma once

#include "engine/convert.hpp"
#include "engine/float_decimal.hpp"

namespace zq::engine {

// Whether the directive prints in style f (f, F), not e or g.
constexpr bool is_fixed_style(const directive &d) {
    return (d.conv | 0x20) == 'f';
}

// Prints a finite value (or zero: no limbs) of an e, E, g or G directive.
// x is the value's exact expansion (expand or expand_sum); it is rounded
// here, in place.
void put_exponent_style(sink &s, const directive &d, bool negative, decimal &x);

// Expands a finite nonzero value for an e, E, g or G directive into storage
// of `cap` limbs (storage_for(v) is enough): a value below 1 only up to the
// digit after the last kept one, with its rest marked (expand_cut), so
// that the cost follows the digits printed; any other value whole. False
// when cap is too small.
bool expand_for_exponent_style(const directive &d, const fvalue &v, uint32_t *storage, size_t cap,
                               decimal &x);

// The road of e and g for a large integer value (an exponent of two above
// 0): the kept digits by one division by 5^c in binary, then (past 17 kept
// digits, all of them in the integer part) 18 more from the rest at each
// step, in the caller's storage of `cap` limbs. False, with nothing
// written, for a value or directive out of its reach or too little storage.
bool put_exponent_large(sink &s, const directive &d, const fvalue &v, uint32_t *storage,
                        size_t cap);

// The road of e and g for a long double (any significand up to 128 bits,
// any exponent the 15-bit exponent formats reach) with at most
// kScaledKept significant digits kept: the digits by an approximate power
// of ten (float_scaled.hpp), exactly, when its error bound decides them.
// False, with nothing written, when it does not, or for a value or
// directive out of its reach.
bool put_exponent_scaled(sink &s, const directive &d, const fvalue &v);

// The short road of e and g for a value whose significand fits 64 bits and
// that fixed_fast_cut reaches (about 2^-127 to 2^64), with at most 40
// significant digits kept: the digits cut one place past the last kept one
// and rounded there by the same rule, exactly. False, with nothing
// written, for a value or directive out of its reach.
bool put_exponent_fast(sink &s, const directive &d, const fvalue &v);

} // namespace zq::engine
