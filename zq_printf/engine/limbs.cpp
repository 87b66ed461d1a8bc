// SPDX-License-Identifier: MIT
// Powers of two and five in base 10^9, from constexpr tables.
//
// m * 2^e is (m * 2^(e mod 32)) times the table entry 2^(32 * (e / 32)), one
// short-by-long product; m * 5^k likewise with 5^(k mod 13) and 5^(13 * (k /
// 13)). The tables cover every double; the rarer long double exponents past
// them continue from the last entry with one pass per 2^32 or 5^13.
#include "engine/limbs.hpp"

#include "engine/debug.hpp"
#include "engine/digits.hpp"

#include <cstring>

namespace zq::engine {
namespace {

constexpr size_t kMaxTableLimbs = 128;

template <size_t Count, size_t Total> struct power_table {
    std::array<uint32_t, Total> limbs{};
    std::array<uint16_t, Count + 1> start{};
    constexpr const uint32_t *entry(size_t a) const { return limbs.data() + start[a]; }
    constexpr size_t size(size_t a) const { return start[a + 1] - start[a]; }
};

constexpr size_t table_total(uint64_t step, size_t count) {
    uint32_t cur[kMaxTableLimbs] = {1};
    size_t n = 1;
    size_t total = 0;
    for (size_t a = 0; a < count; ++a) {
        total += n;
        n = mul_small(cur, n, step);
    }
    return total;
}

// Entry a holds step^a.
template <uint64_t Step, size_t Count> constexpr auto make_table() {
    power_table<Count, table_total(Step, Count)> t{};
    uint32_t cur[kMaxTableLimbs] = {1};
    size_t n = 1;
    size_t at = 0;
    for (size_t a = 0; a < Count; ++a) {
        t.start[a] = static_cast<uint16_t>(at);
        for (size_t i = 0; i < n; ++i)
            t.limbs[at + i] = cur[i];
        at += n;
        n = mul_small(cur, n, Step);
    }
    t.start[Count] = static_cast<uint16_t>(at);
    return t;
}

constexpr uint32_t kPow2Shift = 32;
constexpr uint32_t kPow5Shift = 13;
constexpr uint64_t kPow2Step = uint64_t{1} << kPow2Shift;
constexpr uint64_t kPow5Step = kPow5[kPow5Shift];

// 2^(32a) up to 2^992 and 5^(13a) up to 5^1066: every double's exponent.
constexpr auto kPow2Table = make_table<kPow2Step, 32>();
constexpr auto kPow5Table = make_table<kPow5Step, 83>();
static_assert(kPow5TableReach == kPow5Shift * (kPow5Table.start.size() - 2) + kPow5Shift - 1);

// One limb of a column-wise product: the column's sum plus the carry in,
// reduced to a limb; returns the carry out.
inline uint64_t column_limb(uint64_t sum, uint32_t *limb) {
    *limb = static_cast<uint32_t>(sum % kBase);
    return sum / kBase;
}

// The columns of a * b (na <= nb), each summing the products a[i] * b[c - i]
// that exist. Na > 0 fixes the length of a so the full columns unroll.
template <size_t Na>
uint64_t columns(const uint32_t *a, size_t na, const uint32_t *b, size_t nb, uint32_t *out) {
    if constexpr (Na != 0) na = Na;
    uint64_t carry = 0;
    for (size_t c = 0; c + 1 < na; ++c) { // the first columns: fewer products
        uint64_t sum = carry;
        for (size_t i = 0; i <= c; ++i)
            sum += uint64_t{a[i]} * b[c - i];
        carry = column_limb(sum, out + c);
    }
    for (size_t c = na - 1; c < nb; ++c) { // full columns: every limb of a takes part
        uint64_t sum = carry;
        for (size_t i = 0; i < na; ++i)
            sum += uint64_t{a[i]} * b[c - i];
        carry = column_limb(sum, out + c);
    }
    for (size_t t = 1; t < na; ++t) { // the last columns: a's top limbs only
        uint64_t sum = carry;
        for (size_t i = t; i < na; ++i)
            sum += uint64_t{a[i]} * b[nb - 1 + t - i];
        carry = column_limb(sum, out + nb - 1 + t);
    }
    return carry;
}

// out = a * b, with a short (na <= 18, so a column's na products, each below
// 10^18, fit 64 bits) and b long; out has na + nb limbs of room. Column by
// column, one division per output limb.
size_t mul_into(const uint32_t *a, size_t na, const uint32_t *b, size_t nb, uint32_t *out) {
    if (na == 0 || nb == 0) return 0;
    if (nb < na) { // the product is the same either way round
        const uint32_t *t = a;
        a = b;
        b = t;
        size_t tn = na;
        na = nb;
        nb = tn;
    }
    uint64_t carry;
    switch (na) {
    case 1:
        carry = columns<1>(a, na, b, nb, out);
        break;
    case 2:
        carry = columns<2>(a, na, b, nb, out);
        break;
    case 3:
        carry = columns<3>(a, na, b, nb, out);
        break;
    case 4:
        carry = columns<4>(a, na, b, nb, out);
        break;
    default:
        carry = columns<0>(a, na, b, nb, out);
        break;
    }
    size_t n = na + nb - 1;
    out[n++] = static_cast<uint32_t>(carry);
    while (n > 0 && out[n - 1] == 0)
        --n;
    return n;
}

template <class Table>
size_t times_table(uint64_t hi, uint64_t lo, uint64_t small_factor, uint32_t steps,
                   const Table &table, size_t last, uint64_t step, uint32_t *out) {
    uint32_t small[8];
    size_t n = mul_small(small, from_u128(small, hi, lo), small_factor);
    ZQ_DEBUG_ASSERT(n <= 7);
    if (steps == 0 || n == 0) {
        std::memcpy(out, small, n * sizeof(uint32_t));
        return n;
    }
    size_t a = steps < last ? steps : last;
    n = mul_into(small, n, table.entry(a), table.size(a), out);
    for (size_t more = steps - a; more > 0; --more)
        n = mul_small(out, n, step);
    return n;
}

} // namespace

size_t from_u128(uint32_t *out, uint64_t hi, uint64_t lo) {
    if (hi == 0) return from_u64(out, lo);
    size_t n = from_u64(out, hi);
    n = mul_small(out, n, uint64_t{1} << 32);
    n = mul_small(out, n, uint64_t{1} << 32);
    // add lo, limb by limb (lo itself plus a limb could pass 2^64)
    uint32_t low[3];
    size_t nl = from_u64(low, lo);
    uint32_t carry = 0;
    for (size_t i = 0; i < nl || carry != 0; ++i) {
        if (i == n) out[n++] = 0;
        uint32_t cur = out[i] + (i < nl ? low[i] : 0) + carry;
        carry = cur >= kBase ? 1 : 0;
        out[i] = cur - (carry != 0 ? kBase : 0);
    }
    return n;
}

size_t u128_times_pow2(uint64_t hi, uint64_t lo, uint32_t e, uint32_t *out) {
    return times_table(hi, lo, uint64_t{1} << (e % kPow2Shift), e / kPow2Shift, kPow2Table,
                       kPow2Table.start.size() - 2, kPow2Step, out);
}

size_t u128_times_pow5(uint64_t hi, uint64_t lo, uint32_t k, uint32_t *out) {
    return times_table(hi, lo, kPow5[k % kPow5Shift], k / kPow5Shift, kPow5Table,
                       kPow5Table.start.size() - 2, kPow5Step, out);
}

void limbs_to_fixed(const uint32_t *a, size_t n, char *out, size_t width) {
    // limb i holds the characters [width - 9(i + 1), width - 9i); the limb
    // the width cuts keeps its lowest digits, and zeros fill what no limb does
    size_t full = width / kLimbDigits < n ? width / kLimbDigits : n;
    char *p = out + width;
    for (size_t i = 0; i < full; ++i) {
        p -= kLimbDigits;
        put_nine(p, a[i]);
    }
    size_t rest = static_cast<size_t>(p - out);
    if (full < n)
        to_fixed_small(a[full] % kPow10[rest], out, rest);
    else
        std::memset(out, '0', rest);
}

} // namespace zq::engine
