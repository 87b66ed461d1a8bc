// SPDX-License-Identifier: MIT
// A float as the engine sees it: sign, kind, and |value| = significand *
// 2^exp2 with a significand of up to 128 bits (hi:lo), wide enough for every
// format a long double may have (binary128 has 113 bits).
//
// The decoders read the bits themselves: a double through a uint64_t (native
// byte order, as IEEE binary64 is stored on every platform this builds on),
// never through long double; a long double by the decoder of its format,
// chosen at compile time (engine/long_double_format.hpp). Each decoder of
// raw words or bytes is tested on every platform: the formats that are not
// this platform's build into the tests' object library (engine/formats/,
// ZQ_BUILDS_FORMAT), not into the shipped one.
#pragma once

#include "engine/long_double_format.hpp"

#include <cfloat>
#include <cstdint>

namespace zq::engine {

enum class fkind : uint8_t { zero, finite, inf, nan };

struct fvalue {
    uint64_t hi = 0;  // significand, high 64 bits
    uint64_t lo = 0;  // significand, low 64 bits
    int32_t exp2 = 0; // weight of the significand's bit 0
    bool negative = false;
    fkind kind = fkind::zero;
};

fvalue decode_double(double v);

// The ten bytes of an x87 80-bit extended value, little-endian (as the x87
// unit stores them). Encodings the unit rejects as numbers (unnormals,
// pseudo-infinities, pseudo-NaNs) are NaN; pseudo-denormals are the numbers
// their bits say.
fvalue decode_x87(const unsigned char *bytes);

// IEEE binary128 from its two 64-bit words: `high` holds the sign, the 15
// exponent bits and the top 48 fraction bits, `low` the other 64.
fvalue decode_binary128(uint64_t high, uint64_t low);

// IBM double-double: the value is the exact sum of the two doubles (their
// signs may differ; the second is at most half a unit of the first's last
// place when the pair is canonical, but any pair is read as its sum).
struct fpair {
    fvalue hi, lo;
};
fpair decode_double_double(double hi, double lo);
// The pair's sum in kSumBits + 1 bits: exact unless the two parts' bits
// span more than kSumBits (then the smaller one's lowest bits are cut).
inline constexpr int kSumBits = 118;
fvalue sum_top_bits(const fpair &p);

// The long double argument, by its format's decoder. For double-double the
// printer reads the pair (decode_long_double_pair) and expands the exact
// sum; decode_long_double gives sum_top_bits of the pair, for the named
// steps of the x87 record and for the classification.
fvalue decode_long_double(long double v);
#if ZQ_LD_FORMAT == ZQ_LD_DOUBLE_DOUBLE
fpair decode_long_double_pair(long double v);
#endif

// The extremes of the long double format, for sizing the engine's storage:
// the lowest exponent of a significand's bit 0 (the smallest subnormal is
// 2^kLdMinExp2) and the highest value's bit length.
// The exponent bias of the formats with a 15-bit exponent field (x87
// extended, IEEE binary128): half the field's range, less one.
inline constexpr int kWideBias = 16383;

inline constexpr int kLdMinExp2 = LDBL_MIN_EXP - LDBL_MANT_DIG;
inline constexpr int kLdMaxBits = LDBL_MAX_EXP;
inline constexpr int kDblMinExp2 = DBL_MIN_EXP - DBL_MANT_DIG;
inline constexpr int kDblMaxBits = DBL_MAX_EXP;

} // namespace zq::engine
