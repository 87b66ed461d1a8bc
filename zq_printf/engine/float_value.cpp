// SPDX-License-Identifier: MIT
// The float decoders of double and x87 (which the named steps' record reads
// on every platform), and the long double's. The decoders of binary128 and
// of double-double pairs, and the sum of a pair's top bits, are units of
// their formats (engine/formats/).
#include "engine/float_value.hpp"

#include <cstring>
#include <limits>

namespace zq::engine {

// Bits are split by integer masks and shifts, and no floating-point arithmetic takes part. In what
// the decoders return, a finite value has a nonzero significand, while zero, infinity and NaN
// leave hi and lo at 0; sum_top_bits depends on the first half when it counts leading zeros. A
// double-double goes through decode_double twice, then has its special values settled, and only
// sum_top_bits merges the parts into one significand. The long double entry points at the end
// merely copy the bytes out and hand them to the decoder of the format selected at compile time.
static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == sizeof(uint64_t),
              "double is IEEE binary64");

fvalue decode_double(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    constexpr uint64_t kFracMask = (uint64_t{1} << 52) - 1;
    fvalue f;
    f.negative = (bits >> 63) != 0;
    unsigned field = static_cast<unsigned>(bits >> 52) & 0x7ff;
    uint64_t frac = bits & kFracMask;
    if (field == 0x7ff) {
        f.kind = frac == 0 ? fkind::inf : fkind::nan;
    } else if (field == 0) {
        // A zero exponent field means no implicit leading bit, so the fraction is the whole
        // significand. Its scale is that of field 1 (1 - 1075 = -1074), which keeps subnormals
        // continuous with the smallest normals.
        f.kind = frac == 0 ? fkind::zero : fkind::finite;
        f.lo = frac;
        f.exp2 = -1074;
    } else {
        f.kind = fkind::finite;
        f.lo = frac | (uint64_t{1} << 52);
        // 1075 is the bias 1023 plus the 52 fraction bits, since exp2 weighs bit 0: 1.0 has field
        // 1023, giving 2^52 * 2^-52.
        f.exp2 = static_cast<int32_t>(field) - 1075;
    }
    return f;
}

fvalue decode_x87(const unsigned char *b) {
    constexpr uint64_t kIntegerBit = uint64_t{1} << 63;
    uint64_t mant = 0;
    for (int k = 7; k >= 0; --k)
        mant = (mant << 8) | b[k];
    unsigned field = (static_cast<unsigned>(b[9] & 0x7f) << 8) | b[8];
    fvalue f;
    f.negative = (b[9] & 0x80) != 0;
    f.lo = mant;
    f.kind = fkind::finite;
    if (field == 0x7fff) {
        f.kind = mant == kIntegerBit ? fkind::inf : fkind::nan;
    } else if (field == 0) {
        f.kind = mant == 0 ? fkind::zero : fkind::finite;
        f.exp2 = 1 - kWideBias - 63; // also for pseudo-denormals, whose integer bit is set
    } else if ((mant & kIntegerBit) == 0) {
        f.kind = fkind::nan; // unnormal
    } else {
        f.exp2 = static_cast<int32_t>(field) - kWideBias - 63;
    }
    if (f.kind != fkind::finite) f.lo = 0;
    return f;
}

// ---- The long double: one decoder per format (engine/long_double_format.hpp)
#if ZQ_LD_FORMAT == ZQ_LD_X87
fvalue decode_long_double(long double v) {
    static_assert(sizeof(long double) >= 10);
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &v, sizeof v);
    return decode_x87(bytes); // the value in the first ten bytes, little-endian
}
#elif ZQ_LD_FORMAT == ZQ_LD_BINARY128
fvalue decode_long_double(long double v) {
    static_assert(sizeof(long double) == 2 * sizeof(uint64_t));
    uint64_t words[2];
    std::memcpy(words, &v, sizeof v);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return decode_binary128(words[1], words[0]);
#else
    return decode_binary128(words[0], words[1]);
#endif
}
#elif ZQ_LD_FORMAT == ZQ_LD_DOUBLE_DOUBLE
fpair decode_long_double_pair(long double v) {
    static_assert(sizeof(long double) == 2 * sizeof(double));
    double parts[2]; // the larger first, in either byte order
    std::memcpy(parts, &v, sizeof v);
    return decode_double_double(parts[0], parts[1]);
}
fvalue decode_long_double(long double v) {
    return sum_top_bits(decode_long_double_pair(v));
}
#elif ZQ_LD_FORMAT == ZQ_LD_DOUBLE
fvalue decode_long_double(long double v) {
    static_assert(sizeof(long double) == sizeof(double));
    double d;
    std::memcpy(&d, &v, sizeof d); // the same format
    return decode_double(d);
}
#endif

} // namespace zq::engine
