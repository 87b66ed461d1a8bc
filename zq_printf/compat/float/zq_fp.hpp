// SPDX-License-Identifier: MIT
// Internal interface of the float engine's named steps.
//
// The record (f_floats) and its steps hold a value as the bits of the 80-bit
// extended format; everything they compute comes from the engine
// (engine/float_value.hpp, engine/float_decimal.hpp): the classification of
// those bits, the exact expansion and the rounding.
#pragma once

#include "zq_conversions.h"
#include "zq_float.h"
#include "zq_printf.h"
#include "zq_steps.h"

#include "engine/float_decimal.hpp"
#include "engine/float_value.hpp"

#include <cstddef>
#include <cstdint>

namespace zq::fp {

inline constexpr int kBias = engine::kWideBias; // the record holds an x87 exponent
// Exponent of the integer bit of an extended subnormal (exponent field 0).
inline constexpr int kSubnormalExp = 1 - kBias;

// The size of the records' texts: as many digits as a digit array holds.
inline constexpr size_t kTextSize = ZQ_DIGITS;
// The significand bits of a record (f_floats::mantissa).
inline constexpr int kMantissaBits = sizeof(f_floats{}.mantissa) / sizeof(int);

// The ten bytes of the 80-bit extended encoding of a value (little-endian),
// exact for every value whose significand has at most 64 bits.
void encode_x87(const engine::fvalue &v, unsigned char *bytes);

// The exact text of a finite nonzero value rounded at `accuracy` (< 0: not
// rounded; the digits behind the precision stay): integer digits, ".", the
// fraction digits or "0", in a new zero-filled buffer of at least min_size
// bytes. `int_len` receives the count of integer digits. Null when memory
// runs out.
char *exact_text(const engine::fvalue &v, long long accuracy, size_t min_size, size_t *int_len);

// The end of the entries zq_floats and zq_lf_floats: a copy of text with
// "-" in front for the record's sign bit; text and the record are freed.
// Null when memory runs out.
char *finish_entry(f_floats *record, char *text);

// Packs the record's 64 significand bits (element 0 the top bit).
uint64_t packed_mantissa(const f_floats *record);

} // namespace zq::fp
