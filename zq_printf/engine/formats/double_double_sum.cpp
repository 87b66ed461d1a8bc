// SPDX-License-Identifier: MIT
// IBM double-double's decoder, and the top bits of a pair's sum for the
// named steps' x87 record and the classification of a pair
// (float_value.hpp): the library's own where long double is double-double
// (powerpc64le), the tests' elsewhere.
#include "engine/float_value.hpp"

#include <algorithm>
#include <bit>
#include <utility>

#if ZQ_BUILDS_FORMAT(ZQ_LD_DOUBLE_DOUBLE)

namespace zq::engine {

fpair decode_double_double(double hi, double lo) {
    fpair p{decode_double(hi), decode_double(lo)};
    // a NaN or an infinity in either part makes the pair that value
    if (p.lo.kind == fkind::nan || p.lo.kind == fkind::inf) {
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
    int base = std::max(top(p.hi), top(p.lo)) - kSumBits;
    auto place = [&](const fvalue &v, uint64_t &h, uint64_t &l) {
        int shift = v.exp2 - base; // bits to move left (negative: right)
        h = 0;
        l = v.lo;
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
        f.hi = ah + bh + (f.lo < al ? 1 : 0);
    } else {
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

} // namespace zq::engine

#endif
