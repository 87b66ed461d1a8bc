// Expansion, rounding and the digits' writer.
#include "engine/float_decimal.hpp"

#include "engine/debug.hpp"
#include "engine/digits.hpp"
#include "engine/sink.hpp"

#include <bit>
#include <cstring>
#include <utility>

namespace zq::engine {
namespace {

struct u128 {
    uint64_t hi, lo;
};

unsigned bit_length(u128 m) {
    return m.hi != 0 ? 128 - static_cast<unsigned>(std::countl_zero(m.hi))
                     : 64 - static_cast<unsigned>(std::countl_zero(m.lo));
}

u128 shift_right(u128 m, unsigned n) {
    if (n == 0) return m;
    if (n >= 128) return {0, 0};
    if (n >= 64) return {0, m.hi >> (n - 64)};
    return {m.hi >> n, (m.lo >> n) | (m.hi << (64 - n))};
}

u128 low_bits(u128 m, unsigned n) {
    if (n >= 128) return m;
    if (n >= 64) return {n == 64 ? 0 : m.hi & ((uint64_t{1} << (n - 64)) - 1), m.lo};
    return {0, n == 0 ? 0 : m.lo & ((uint64_t{1} << n) - 1)};
}

// m odd and its exponent.
struct odd_form {
    u128 m;
    int64_t e2;
};

odd_form normalise(const fvalue &v) {
    u128 m{v.hi, v.lo};
    unsigned tz = m.lo != 0 ? static_cast<unsigned>(std::countr_zero(m.lo))
                            : 64 + static_cast<unsigned>(std::countr_zero(m.hi));
    return {shift_right(m, tz), int64_t{v.exp2} + tz};
}

// Adds one to the little-endian limbs a[0, n) (room for n + 1); returns the
// new length.
size_t add_one(uint32_t *a, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (++a[i] < kBase) return n;
        a[i] = 0;
    }
    a[n] = 1;
    return n + 1;
}

} // namespace

size_t storage_for(const fvalue &v) {
    odd_form f = normalise(v);
    if (f.e2 >= 0) return pow2_room(static_cast<uint32_t>(f.e2)) + 2;
    return pow5_room(static_cast<uint32_t>(-f.e2) + kLimbDigits - 1) + 2;
}

bool expand(const fvalue &v, uint32_t *storage, size_t cap, decimal &out) {
    out = decimal{};
    out.cap = cap;
    odd_form f = normalise(v);
    if (f.e2 >= 0) {
        auto e = static_cast<uint32_t>(f.e2);
        if (bit_length(f.m) + e <= 64) {
            if (cap < 3) return false;
            out.in = from_u64(storage, f.m.lo << e);
        } else {
            if (cap < pow2_room(e)) return false;
            out.in = u128_times_pow2(f.m.hi, f.m.lo, e, storage);
        }
        out.ip = storage;
        ZQ_DEBUG_ASSERT(out.in <= cap);
        return true;
    }
    auto k = static_cast<uint32_t>(-f.e2);
    // the fraction's limbs, and one more for a rounding carry into a leading zero
    if (cap < pow5_room(k + kLimbDigits - 1) + 2) return false;
    u128 whole = shift_right(f.m, k);
    u128 frac = low_bits(f.m, k);
    out.ip = out.small;
    out.in = from_u128(out.small, whole.hi, whole.lo);
    out.digits = k;
    out.fk = (k + kLimbDigits - 1) / kLimbDigits;
    // f * 5^k * 10^s = (f * 2^s) * 5^(k + s): f has fewer than 120 bits (the
    // widest significand is binary128's 113), so the shift fits.
    unsigned s = static_cast<unsigned>(out.fk * kLimbDigits - k);
    u128 shifted{s == 0 ? frac.hi : (frac.hi << s) | (frac.lo >> (64 - s)), frac.lo << s};
    ZQ_DEBUG_ASSERT(bit_length(frac) + s <= 128);
    out.fp = storage;
    if (shifted.hi == 0 && k + s <= 19) { // below 10^19: one 64-bit product
        out.fn = from_u64(storage, shifted.lo * kPow5[k + s]);
    } else {
        out.fn = u128_times_pow5(shifted.hi, shifted.lo, k + s, storage);
    }
    ZQ_DEBUG_ASSERT(out.fn <= out.fk && out.fn + 1 < cap);
    return true;
}

namespace {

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

} // namespace

namespace {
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

void round_at(decimal &x, uint64_t p) {
    if (p >= x.digits) return; // every digit is shown
    uint32_t limb = x.frac_limb(static_cast<size_t>(p / kLimbDigits));
    unsigned digit = limb / kPow10[kLimbDigits - 1 - p % kLimbDigits] % 10;
    bool rest = p + 1 < x.digits; // the last digit, a 5, lies behind
    bool odd = x.in != 0 && (x.ip[0] & 1) != 0;
    if (!rounds_up(digit, rest, odd, p)) return;
    if (p > 0) {
        uint64_t q = p - 1; // the last digit kept
        size_t i = static_cast<size_t>(q / kLimbDigits);
        uint32_t add = kPow10[kLimbDigits - 1 - q % kLimbDigits];
        for (;;) {
            size_t j = x.fk - 1 - i;
            while (x.fn <= j) { // a leading zero limb becomes a stored one
                ZQ_DEBUG_ASSERT(x.fn < x.cap);
                x.fp[x.fn++] = 0;
            }
            x.fp[j] += add;
            if (x.fp[j] < kBase) return;
            x.fp[j] -= kBase;
            if (i == 0) break; // the carry reaches the integer part
            --i;
            add = 1;
        }
    }
    ZQ_DEBUG_ASSERT(x.in < sizeof x.small / sizeof x.small[0] || x.ip != x.small);
    x.in = add_one(x.ip, x.in);
}

uint64_t integer_digits(const decimal &x) {
    if (x.in == 0) return 1;
    return limb_digits(x.ip[x.in - 1]) + uint64_t{kLimbDigits} * (x.in - 1);
}

uint64_t decimal_body::size() const {
    return integer_digits(*x) + (point ? 1 : 0) + shown;
}

char *decimal_body::write_to(char *p) const {
    if (x->in == 0) {
        *p++ = '0';
    } else {
        char top[kIntDigits];
        size_t n = to_decimal(x->ip[x->in - 1], top + kIntDigits);
        copy_bytes(p, top + kIntDigits - n, n);
        p += n;
        for (size_t i = x->in - 1; i-- > 0;) {
            put_nine(p, x->ip[i]);
            p += kLimbDigits;
        }
    }
    if (point) *p++ = '.';
    // the leading zero limbs that are not stored, then the stored ones
    size_t full = static_cast<size_t>(shown / kLimbDigits);
    size_t zero_limbs = x->fk - x->fn;
    size_t zeros = full < zero_limbs ? full : zero_limbs;
    std::memset(p, '0', zeros * kLimbDigits);
    p += zeros * kLimbDigits;
    for (size_t i = zeros; i < full; ++i) {
        put_nine(p, x->fp[x->fk - 1 - i]);
        p += kLimbDigits;
    }
    size_t rest = static_cast<size_t>(shown % kLimbDigits);
    if (rest != 0) {
        char nine[kLimbDigits];
        put_nine(nine, x->frac_limb(full));
        copy_bytes(p, nine, rest);
        p += rest;
    }
    return p;
}

void decimal_body::stream(sink &s) const {
    // Digits go out through a small chunk, so the text is never held whole.
    constexpr size_t kChunk = 32 * kLimbDigits;
    char chunk[kChunk + kIntDigits];
    size_t used = 0;
    auto spill = [&](bool force) {
        if (force || used >= kChunk) {
            store_bytes(s, chunk, used);
            used = 0;
        }
    };
    if (x->in == 0) {
        chunk[used++] = '0';
    } else {
        char top[kIntDigits];
        size_t n = to_decimal(x->ip[x->in - 1], top + kIntDigits);
        std::memcpy(chunk, top + kIntDigits - n, n);
        used = n;
        for (size_t i = x->in - 1; i-- > 0;) {
            spill(false);
            put_nine(chunk + used, x->ip[i]);
            used += kLimbDigits;
        }
    }
    if (point) chunk[used++] = '.';
    uint64_t left = shown;
    for (size_t i = 0; left > 0; ++i) {
        spill(false);
        put_nine(chunk + used, x->frac_limb(i));
        size_t take = left >= kLimbDigits ? kLimbDigits : static_cast<size_t>(left);
        used += take;
        left -= take;
    }
    spill(true);
}

} // namespace zq::engine
