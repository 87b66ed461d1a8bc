// The float decoders.
#include "engine/float_value.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>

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
    // Assembling from the top byte down makes the result independent of the host's byte order.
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
        // The integer bit is stored explicitly here, so nothing is added to mant: 1.0 is 2^63 with
        // field 16383, hence exp2 = -63.
        f.exp2 = static_cast<int32_t>(field) - kWideBias - 63;
    }
    if (f.kind != fkind::finite) f.lo = 0;
    return f;
}

fvalue decode_binary128(uint64_t high, uint64_t low) {
    constexpr uint64_t kFracHighMask = (uint64_t{1} << 48) - 1;
    fvalue f;
    f.negative = (high >> 63) != 0;
    unsigned field = static_cast<unsigned>(high >> 48) & 0x7fff;
    uint64_t frac_high = high & kFracHighMask;
    bool frac_zero = frac_high == 0 && low == 0;
    if (field == 0x7fff) {
        f.kind = frac_zero ? fkind::inf : fkind::nan;
    } else if (field == 0) {
        f.kind = frac_zero ? fkind::zero : fkind::finite;
        f.hi = frac_high;
        f.lo = low;
        f.exp2 = 1 - kWideBias - 112;
    } else {
        f.kind = fkind::finite;
        f.hi = frac_high | (uint64_t{1} << 48);
        f.lo = low;
        f.exp2 = static_cast<int32_t>(field) - kWideBias - 112;
    }
    if (f.kind != fkind::finite) f.hi = f.lo = 0;
    return f;
}

fpair decode_double_double(double hi, double lo) {
    fpair p{decode_double(hi), decode_double(lo)};
    // a NaN or an infinity in either part makes the pair that value
    if (p.lo.kind == fkind::nan || p.lo.kind == fkind::inf) {
        // A special first part stands even when the second is special too. Clearing the second to
        // zero lets sum_top_bits and the printer take the first as the whole value.
        if (p.hi.kind != fkind::nan && p.hi.kind != fkind::inf) p.hi = p.lo;
        p.lo = fvalue{};
    } else if (p.hi.kind == fkind::nan || p.hi.kind == fkind::inf) {
        p.lo = fvalue{};
    }
    return p;
}

fvalue sum_top_bits(const fpair &p) {
    if (p.lo.kind != fkind::finite) return p.hi;
    if (p.hi.kind != fkind::finite) return p.lo;
    // bit 0 of the sum lies 118 bits below the larger part's top bit; the
    // bit above it is spare for a carry: at most 119 bits, as the expansion
    // wants (it shifts the fraction bits by up to 8 within 128)
    auto top = [](const fvalue &v) { return v.exp2 + 64 - std::countl_zero(v.lo); };
    // top is the exponent just above the highest set bit. For 1.0 it is -52 + 64 - 11 = 1, so base
    // is -117 and that bit lands at position 117, leaving 118 for the carry.
    int base = std::max(top(p.hi), top(p.lo)) - kSumBits;
    auto place = [&](const fvalue &v, uint64_t &h, uint64_t &l) {
        int shift = v.exp2 - base; // bits to move left (negative: right)
        h = 0;
        l = v.lo;
        // Shifting a 64-bit word by 64 or more is undefined, hence the separate ranges; a shift of
        // 0 matches no branch and leaves l as it is.
        if (shift >= 64) {
            h = l << (shift - 64);
            l = 0;
        } else if (shift > 0) {
            h = l >> (64 - shift);
            l <<= shift;
        } else if (shift < 0) {
            l = -shift >= 64 ? 0 : l >> -shift; // bits below are cut
        }
    };
    uint64_t ah, al, bh, bl;
    place(p.hi, ah, al);
    place(p.lo, bh, bl);
    fvalue f;
    f.exp2 = base;
    f.kind = fkind::finite;
    if (p.hi.negative == p.lo.negative) {
        f.negative = p.hi.negative;
        f.lo = al + bl;
        // Unsigned addition wraps, so a low word smaller than one of its addends signals a carry.
        f.hi = ah + bh + (f.lo < al ? 1 : 0);
    } else {
        // Subtracting the smaller magnitude from the larger keeps the 128-bit difference from
        // wrapping. a_larger records the order before the swap, so it still picks the right sign
        // afterwards.
        bool a_larger = ah > bh || (ah == bh && al >= bl);
        if (!a_larger) {
            std::swap(ah, bh);
            std::swap(al, bl);
        }
        f.negative = a_larger ? p.hi.negative : p.lo.negative;
        f.lo = al - bl;
        f.hi = ah - bh - (al < bl ? 1 : 0);
        if (f.hi == 0 && f.lo == 0) f = fvalue{}; // hi + lo == 0: +0
    }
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
    // In little-endian order the word with the sign and exponent comes second in memory.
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
