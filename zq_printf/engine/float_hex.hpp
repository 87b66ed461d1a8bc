// SPDX-License-Identifier: MIT
// The a and A conversions: a float in hexadecimal, "0x1.8p+1".
//
// A normal value of every format prints with the leading digit 1, a
// subnormal with the leading digit 0 and its format's smallest exponent,
// zero as "0x0p+0"; the exponent is the binary one, in decimal, with its
// sign. Without a precision the fraction has exactly the hex digits the
// value needs; with one it is rounded there by the rule of every float
// conversion: an exact tie rounds half up when at least one digit after the
// point is kept, half to even when none is. A carry out of the leading
// digit gives "0x1.00p+1", never "0x2.00p+0". A prints X, P and the digits
// in upper case, and INF and NAN; inf and nan otherwise print as f prints
// them. Nothing is allocated; the digits are made on the frame and the
// precision's zeros stream.
#pragma once

#include "engine/args.hpp"
#include "engine/directive.hpp"
#include "engine/float_value.hpp"
#include "engine/sink.hpp"

namespace zq::engine {

// The exponent of the smallest normal value of each format: a value below
// 2^min_exp prints as 0x0.<digits>p<min_exp>.
inline constexpr int kDoubleMinExp = DBL_MIN_EXP - 1;  // -1022
inline constexpr int kWideMinExp = 1 - kWideBias;      // x87, binary128: -16382
inline constexpr int kDoubleDoubleMinExp = kDoubleMinExp; // the pair's parts are doubles

// The conversion of a fetched argument: a.ld for the kind ldbl, else a.f.
void put_hex_float(sink &s, const directive &d, const arg_value &a);
// A decoded value of a format whose smallest normal exponent is min_exp:
// the road of every value but a pair, and the tests' entry to every
// decoder (each builds on every platform, so each is tested everywhere).
void put_hex_value(sink &s, const directive &d, const fvalue &v, int min_exp);
// An IBM double-double: the exact sum hi + lo. print_hex_pair is in
// formats/hex_double_double.cpp, the library's where long double is
// double-double and the tests' elsewhere; put_hex_double_double, the tests'
// entry with the two doubles, is in formats/any_value.cpp, in the tests'
// object library alone.
void put_hex_double_double(sink &s, const directive &d, double hi, double lo);
void print_hex_pair(sink &s, const directive &d, const fpair &p);

} // namespace zq::engine
