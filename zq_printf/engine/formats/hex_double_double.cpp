// SPDX-License-Identifier: MIT
// The a and A conversions of an IBM double-double (float_hex.hpp): the
// exact sum of its two doubles, from 2^1024 down to 2^-1074, in words. The
// library's own where long double is double-double (powerpc64le), the
// tests' elsewhere.
#include "engine/float_hex_digits.hpp"

#if ZQ_BUILDS_FORMAT(ZQ_LD_DOUBLE_DOUBLE)

namespace zq::engine {
namespace {

using namespace hex;

constexpr int kPairWords = (1024 + 1074) / 64 + 2;
constexpr size_t kPairDigits = kPairWords * 16;

// Adds c to w from word k on, carrying.
void add_word(uint64_t *w, int k, uint64_t c) {
    for (; c != 0 && k < kPairWords; ++k) {
        w[k] += c;
        c = w[k] < c ? 1 : 0;
    }
}

// Adds m * 2^shift to w.
void add_shifted(uint64_t *w, uint64_t m, int shift) {
    int k = shift / 64, r = shift % 64;
    add_word(w, k, m << r);
    if (r != 0) add_word(w, k + 1, m >> (64 - r));
}

// a - b for a >= b, into a.
void subtract(uint64_t *a, const uint64_t *b) {
    uint64_t borrow = 0;
    for (int k = 0; k < kPairWords; ++k) {
        uint64_t d1 = a[k] - b[k];
        uint64_t b1 = a[k] < b[k];
        uint64_t d2 = d1 - borrow;
        borrow = b1 | (d1 < borrow);
        a[k] = d2;
    }
}

bool less(const uint64_t *a, const uint64_t *b) {
    for (int k = kPairWords - 1; k >= 0; --k)
        if (a[k] != b[k]) return a[k] < b[k];
    return false;
}

} // namespace

void print_hex_pair(sink &s, const directive &d, const fpair &p) {
    if (p.hi.kind != fkind::finite || p.lo.kind != fkind::finite) {
        // a NaN, an infinity or a zero part: the other part is the value
        bool hi_counts = p.hi.kind != fkind::zero || p.lo.kind == fkind::zero;
        return put_hex_value(s, d, hi_counts ? p.hi : p.lo, kDoubleDoubleMinExp);
    }
    int32_t base = p.hi.exp2 < p.lo.exp2 ? p.hi.exp2 : p.lo.exp2;
    uint64_t a[kPairWords] = {}, b[kPairWords] = {};
    add_shifted(a, p.hi.lo, p.hi.exp2 - base);
    bool negative = p.hi.negative;
    if (p.hi.negative == p.lo.negative) {
        add_shifted(a, p.lo.lo, p.lo.exp2 - base);
    } else {
        add_shifted(b, p.lo.lo, p.lo.exp2 - base);
        if (less(a, b)) {
            subtract(b, a);
            for (int k = 0; k < kPairWords; ++k)
                a[k] = b[k];
            negative = p.lo.negative;
        } else {
            subtract(a, b);
        }
    }
    binary v{a, kPairWords, base};
    if (top_bit(v) < 0) return put_zero(s, d, false); // x + -x
    print_hex<kPairDigits>(s, d, negative, v, kDoubleDoubleMinExp);
}

} // namespace zq::engine

#endif
