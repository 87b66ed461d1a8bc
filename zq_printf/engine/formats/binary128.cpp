// SPDX-License-Identifier: MIT
// IEEE binary128's decoder (float_value.hpp): the library's own where long
// double is binary128 (aarch64, riscv64, s390x), the tests' elsewhere.
#include "engine/float_value.hpp"

#if ZQ_BUILDS_FORMAT(ZQ_LD_BINARY128)

namespace zq::engine {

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

} // namespace zq::engine

#endif
