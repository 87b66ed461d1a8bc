// Reading an 80-bit extended value from its bytes: sign, exponent field and
// the 64-bit significand with its explicit integer bit.
#include "float/zq_fp.hpp"

namespace zq::fp {

decoded decode80(const unsigned char *b) {
    uint64_t mant = 0;
    for (int k = 7; k >= 0; --k) mant = (mant << 8) | b[k];
    unsigned field = (static_cast<unsigned>(b[9] & 0x7f) << 8) | b[8];
    decoded v{mant, 0, (b[9] & 0x80) != 0, kind::finite};
    constexpr uint64_t kIntegerBit = uint64_t{1} << 63;
    if (field == 0x7fff) {
        v.k = mant == kIntegerBit ? kind::inf : kind::nan;
    } else if (field == 0) {
        v.k = mant == 0 ? kind::zero : kind::finite;
        v.exp = kSubnormalExp; // also for pseudo-denormals, whose integer bit is set
    } else if ((mant & kIntegerBit) == 0) {
        v.k = kind::nan; // unnormal
    } else {
        v.exp = static_cast<int32_t>(field) - kBias;
    }
    return v;
}

} // namespace zq::fp
