// SPDX-License-Identifier: MIT
// The f, e and g conversions of an IBM double-double (convert.hpp): the
// exact sum of its two doubles, expanded limb-wise (expand_sum,
// float_decimal.hpp). The library's own where long double is double-double
// (powerpc64le), the tests' elsewhere.
#include "engine/convert.hpp"
#include "engine/float_print.hpp"
#include "engine/limbs.hpp"

#include <utility>

#if ZQ_BUILDS_FORMAT(ZQ_LD_DOUBLE_DOUBLE)

namespace zq::engine {
namespace {

// Both expansions and their sum, 2 KiB.
constexpr size_t kPairLimbs = sum_storage_bound(kDblMinExp2, kDblMaxBits);

// Compares the magnitudes of two expansions: -1, 0 or 1.
int compare(const decimal &x, const decimal &y) {
    if (x.in != y.in) return x.in < y.in ? -1 : 1;
    for (size_t j = x.in; j-- > 0;)
        if (x.ip[j] != y.ip[j]) return x.ip[j] < y.ip[j] ? -1 : 1;
    size_t k = x.fk > y.fk ? x.fk : y.fk;
    for (size_t i = 0; i < k; ++i) {
        uint32_t a = i < x.fk ? x.frac_limb(i) : 0, b = i < y.fk ? y.frac_limb(i) : 0;
        if (a != b) return a < b ? -1 : 1;
    }
    return 0;
}

// Fraction limbs of a value's expansion, from the point (fk), at most.
size_t fraction_limbs(const fvalue &v) {
    return v.exp2 < 0 ? (static_cast<size_t>(-int64_t{v.exp2}) + kLimbDigits - 1) / kLimbDigits : 0;
}

} // namespace

size_t sum_storage_for(const fvalue &a, const fvalue &b) {
    size_t sa = storage_for(a), sb = storage_for(b);
    size_t fa = fraction_limbs(a), fb = fraction_limbs(b);
    return sa + sb + (sa > sb ? sa : sb) + 2 + (fa > fb ? fa : fb);
}

bool expand_sum(const fvalue &a, const fvalue &b, uint32_t *storage, size_t cap, decimal &out,
                bool &negative) {
    out = decimal{};
    if (cap < sum_storage_for(a, b)) return false;
    size_t sa = storage_for(a), sb = storage_for(b);
    size_t half = sa > sb ? sa : sb;
    decimal da, db;
    if (!expand(a, storage, sa, da) || !expand(b, storage + sa, sb, db)) return false;
    uint32_t *ints = storage + sa + sb; // half + 2 limbs
    uint32_t *fracs = ints + half + 2;  // the longer fraction's limbs
    const decimal *x = &da, *y = &db;   // |x| >= |y|
    int order = compare(da, db);
    if (order < 0) std::swap(x, y);
    bool subtract = a.negative != b.negative;
    negative = x == &da ? a.negative : b.negative;
    if (subtract && order == 0) { // hi + lo == 0
        negative = false;
        out.ip = ints;
        out.cap = half + 2;
        return true;
    }

    // the fraction, least significant limb first, aligned at the point
    size_t k = x->fk > y->fk ? x->fk : y->fk;
    uint32_t carry = 0; // or borrow
    // one base-10^9 limb of u + v or u - v, with the running carry or borrow
    auto limb_step = [&](uint32_t u, uint32_t v) -> uint32_t {
        if (subtract) {
            uint32_t sub = v + carry;
            carry = u < sub ? 1 : 0;
            return u + (carry != 0 ? kBase : 0) - sub;
        }
        uint32_t sum = u + v + carry;
        carry = sum >= kBase ? 1 : 0;
        return sum - (carry != 0 ? kBase : 0);
    };
    for (size_t j = 0; j < k; ++j) {
        size_t i = k - 1 - j; // limb i after the point
        uint32_t u = i < x->fk ? x->frac_limb(i) : 0, v = i < y->fk ? y->frac_limb(i) : 0;
        fracs[j] = limb_step(u, v);
    }
    // the integer part, with the fraction's carry or borrow
    size_t n = x->in > y->in ? x->in : y->in;
    for (size_t j = 0; j < n; ++j) {
        uint32_t u = j < x->in ? x->ip[j] : 0, v = j < y->in ? y->ip[j] : 0;
        ints[j] = limb_step(u, v);
    }
    if (!subtract && carry != 0) ints[n++] = 1;
    ZQ_DEBUG_ASSERT(!subtract || carry == 0); // |x| >= |y|
    while (n > 0 && ints[n - 1] == 0)
        --n;

    // exact digits: drop the fraction's zero limbs and zero digits at its end
    size_t low = 0;
    while (low < k && fracs[low] == 0)
        ++low;
    out.ip = ints;
    out.in = n;
    out.fp = fracs + low;
    out.fk = k - low;
    out.fn = out.fk;
    out.cap = out.fk;
    if (out.fk > 0) {
        unsigned zeros = 0;
        while (out.fp[0] % kPow10[zeros + 1] == 0)
            ++zeros;
        out.digits = out.fk * kLimbDigits - zeros;
    }
    return true;
}

// Out of line: only a pair's conversion pays for its frame.
[[gnu::noinline]] void print_pair(sink &s, const directive &d, const fpair &v) {
    if (v.hi.kind != fkind::finite || v.lo.kind != fkind::finite) {
        // a NaN, an infinity or a zero part: the other part is the value
        bool hi_counts = v.hi.kind != fkind::zero || v.lo.kind == fkind::zero;
        return print_float<kDoubleLimbs>(s, d, hi_counts ? v.hi : v.lo);
    }
    uint64_t p = f_precision(d);
    uint32_t storage[kPairLimbs];
    decimal x;
    bool negative = false;
    if (!expand_sum(v.hi, v.lo, storage, kPairLimbs, x, negative)) {
        ZQ_DEBUG_ASSERT(false); // the bound covers every pair of doubles
        fail(s, EOVERFLOW);
        return;
    }
    if (!is_fixed_style(d)) return put_exponent_style(s, d, negative, x);
    round_at(x, p);
    put_decimal(s, d, negative, x, p);
}

} // namespace zq::engine

#endif
