// SPDX-License-Identifier: MIT
// Expansion, rounding and the digits' writer.
#include "engine/float_decimal.hpp"
#include "engine/float_binary.hpp"

#include "engine/debug.hpp"
#include "engine/digits.hpp"
#include "engine/sink.hpp"

#include <bit>
#include <cstring>

namespace zq::engine {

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
    bits128 whole = shift_right(f.m, k);
    bits128 frac = low_bits(f.m, k);
    out.ip = out.small;
    out.in = from_u128(out.small, whole.hi, whole.lo);
    out.digits = k;
    out.fk = (k + kLimbDigits - 1) / kLimbDigits;
    // f * 5^k * 10^s = (f * 2^s) * 5^(k + s): f has fewer than 120 bits (the
    // widest significand is binary128's 113), so the shift fits.
    unsigned s = static_cast<unsigned>(out.fk * kLimbDigits - k);
    bits128 shifted{s == 0 ? frac.hi : (frac.hi << s) | (frac.lo >> (64 - s)), frac.lo << s};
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

// Adds 10^e (e >= 1, within the integer digits) to the integer part.
void add_integer_power(decimal &x, uint64_t e) {
    size_t l = static_cast<size_t>(e / kLimbDigits);
    ZQ_DEBUG_ASSERT(l < x.in);
    uint32_t add = kPow10[e % kLimbDigits];
    for (; l < x.in; ++l) {
        x.ip[l] += add;
        if (x.ip[l] < kBase) return;
        x.ip[l] -= kBase;
        add = 1;
    }
    // a new leading limb: the integer storage has room for one (x.cap counts
    // the fraction's room when there is a fraction)
    ZQ_DEBUG_ASSERT(x.in < sizeof x.small / sizeof x.small[0] || x.ip != x.small);
    x.ip[x.in++] = 1;
}

// Whether an integer digit of weight below 10^w is nonzero.
bool integer_below_nonzero(const decimal &x, uint64_t w) {
    size_t full = static_cast<size_t>(w / kLimbDigits);
    for (size_t l = 0; l < full && l < x.in; ++l)
        if (x.ip[l] != 0) return true;
    return full < x.in && x.ip[full] % kPow10[w % kLimbDigits] != 0;
}

} // namespace

int64_t leading_exponent(const decimal &x) {
    if (x.in != 0) return static_cast<int64_t>(integer_digits(x)) - 1;
    for (size_t i = x.fk - x.fn; i < x.fk; ++i) {
        uint32_t v = x.frac_limb(i);
        if (v != 0)
            return -static_cast<int64_t>(kLimbDigits * i + kLimbDigits - limb_digits(v) + 1);
    }
    return 0; // zero
}

unsigned digit_at(const decimal &x, int64_t weight) {
    if (weight >= 0) {
        auto w = static_cast<uint64_t>(weight);
        size_t l = static_cast<size_t>(w / kLimbDigits);
        return l < x.in ? x.ip[l] / kPow10[w % kLimbDigits] % 10 : 0;
    }
    auto i = static_cast<uint64_t>(-(weight + 1)); // fraction digit i, from the point
    if (i >= x.digits) return 0;
    uint32_t limb = x.frac_limb(static_cast<size_t>(i / kLimbDigits));
    return limb / kPow10[kLimbDigits - 1 - i % kLimbDigits] % 10;
}

char *put_digits(const decimal &x, int64_t top, uint64_t n, char *out) {
    char nine[kLimbDigits];
    while (n > 0) {
        size_t from; // the first character of nine to take
        if (top >= 0) {
            auto w = static_cast<uint64_t>(top);
            size_t l = static_cast<size_t>(w / kLimbDigits);
            put_nine(nine, l < x.in ? x.ip[l] : 0);
            from = kLimbDigits - 1 - static_cast<size_t>(w % kLimbDigits);
        } else {
            auto i = static_cast<uint64_t>(-(top + 1));
            if (i >= x.digits) { // past the expansion: zeros
                std::memset(out, '0', static_cast<size_t>(n));
                return out + n;
            }
            put_nine(nine, x.frac_limb(static_cast<size_t>(i / kLimbDigits)));
            from = static_cast<size_t>(i % kLimbDigits);
        }
        size_t take = kLimbDigits - from;
        if (take > n) take = static_cast<size_t>(n);
        copy_bytes(out, nine + from, take);
        out += take;
        n -= take;
        top -= static_cast<int64_t>(take);
    }
    return out;
}

void stream_digits(sink &s, const decimal &x, int64_t top, uint64_t n) {
    constexpr size_t kChunk = 32 * kLimbDigits;
    char chunk[kChunk];
    while (n > 0) {
        size_t take = n < kChunk ? static_cast<size_t>(n) : kChunk;
        put_digits(x, top, take, chunk);
        store_bytes(s, chunk, take);
        n -= take;
        top -= static_cast<int64_t>(take);
    }
}

void round_at_position(decimal &x, int64_t q, uint64_t after_point) {
    if (q >= 0 && static_cast<uint64_t>(q) >= x.digits) { // every digit made is kept
        ZQ_DEBUG_ASSERT(!x.truncated);                    // a cut expansion reaches past q
        return;
    }
    unsigned digit = digit_at(x, -(q + 1)); // the first dropped one
    // any nonzero digit behind it: the last fraction digit is never 0
    bool rest =
        x.truncated ||
        (q >= 0 ? static_cast<uint64_t>(q) + 1 < x.digits
                : x.digits > 0 || integer_below_nonzero(x, static_cast<uint64_t>(-(q + 1))));
    bool odd = (digit_at(x, -q) & 1) != 0;
    if (!rounds_up(digit, rest, odd, after_point)) return;
    if (q >= 0)
        add_unit(x, static_cast<uint64_t>(q));
    else
        add_integer_power(x, static_cast<uint64_t>(-q));
}

void round_at(decimal &x, uint64_t p) {
    round_at_position(x, static_cast<int64_t>(p), p);
}

bool expand_at(const fvalue &v, uint64_t p, uint32_t *storage, size_t cap, decimal &out) {
#if defined(__SIZEOF_INT128__)
    return expand_at_with<uint64_t>(v, p, storage, cap, out);
#else
    return expand_at_with<uint32_t>(v, p, storage, cap, out);
#endif
}

bool expand_cut(const fvalue &v, uint64_t p, uint32_t *storage, size_t cap, decimal &out) {
#if defined(__SIZEOF_INT128__)
    return expand_at_with<uint64_t, true>(v, p, storage, cap, out);
#else
    return expand_at_with<uint32_t, true>(v, p, storage, cap, out);
#endif
}

uint64_t integer_digits(const decimal &x) {
    if (x.in == 0) return 1;
    return limb_digits(x.ip[x.in - 1]) + uint64_t{kLimbDigits} * (x.in - 1);
}

uint64_t decimal_body::size() const {
    return integer_digits(*x) + (point ? 1 : 0) + shown;
}

char *decimal_body::write_to(char *p) const {
    size_t whole = static_cast<size_t>(integer_digits(*x));
    limbs_to_fixed(x->ip, x->in, p, whole); // "0" when there are no limbs
    p += whole;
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
    // the integer digits, from the top, a chunk's worth of limbs at a time
    if (x->in == 0) chunk[used++] = '0';
    for (size_t hi = x->in; hi > 0;) {
        size_t lo = hi > kChunk / kLimbDigits ? hi - kChunk / kLimbDigits : 0;
        size_t width = kLimbDigits * (hi - lo);
        if (hi == x->in) width -= kLimbDigits - limb_digits(x->ip[hi - 1]);
        spill(used + width > kChunk);
        limbs_to_fixed(x->ip + lo, hi - lo, chunk + used, width);
        used += width;
        hi = lo;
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
