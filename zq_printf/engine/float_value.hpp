// A float as the engine sees it: sign, kind, and |value| = significand *
// 2^exp2 with a significand of up to 128 bits (hi:lo), wide enough for every
// format a long double may have (binary128 has 113 bits).
//
// The decoders read the bits themselves: a double through a uint64_t (native
// byte order, as IEEE binary64 is stored on every platform this builds on),
// never through long double; the x87 80-bit extended format from its ten
// bytes. A long double of another format needs its decoder in
// decode_long_double (float_value.cpp), the one place to add it.
#pragma once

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

fvalue decode_long_double(long double v);

// The extremes of the long double format, for sizing the engine's storage:
// the lowest exponent of a significand's bit 0 (the smallest subnormal is
// 2^kLdMinExp2) and the highest value's bit length.
inline constexpr int kLdMinExp2 = LDBL_MIN_EXP - LDBL_MANT_DIG;
inline constexpr int kLdMaxBits = LDBL_MAX_EXP;
inline constexpr int kDblMinExp2 = DBL_MIN_EXP - DBL_MANT_DIG;
inline constexpr int kDblMaxBits = DBL_MAX_EXP;

} // namespace zq::engine
