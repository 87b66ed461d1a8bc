// The float decoders.
#include "engine/float_value.hpp"

#include <cstring>
#include <limits>

namespace zq::engine {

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
        f.kind = frac == 0 ? fkind::zero : fkind::finite;
        f.lo = frac;
        f.exp2 = -1074;
    } else {
        f.kind = fkind::finite;
        f.lo = frac | (uint64_t{1} << 52);
        f.exp2 = static_cast<int32_t>(field) - 1075;
    }
    return f;
}

fvalue decode_x87(const unsigned char *b) {
    constexpr int kBias = 16383;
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
        f.exp2 = 1 - kBias - 63; // also for pseudo-denormals, whose integer bit is set
    } else if ((mant & kIntegerBit) == 0) {
        f.kind = fkind::nan; // unnormal
    } else {
        f.exp2 = static_cast<int32_t>(field) - kBias - 63;
    }
    if (f.kind != fkind::finite) f.lo = 0;
    return f;
}

// ---- The long double hook: one decoder per format ----
#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && (defined(__x86_64__) || defined(__i386__))
fvalue decode_long_double(long double v) {
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &v, sizeof v);
    return decode_x87(bytes);
}
#elif LDBL_MANT_DIG == 53 && LDBL_MAX_EXP == 1024
fvalue decode_long_double(long double v) {
    return decode_double(static_cast<double>(v)); // the same format
}
#else
#error "this long double format has no decoder yet: add one here (decode_long_double)"
#endif

} // namespace zq::engine
