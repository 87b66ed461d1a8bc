// SPDX-License-Identifier: MIT
// The float conversions f, F, e, E, g and G: the argument (a long double
// for L, else a double) is decoded, and its digits are made exactly into
// limbs kept on this frame and rounded there (for f only up to the
// precision, default 6; for e and g every digit, then rounded at the
// style's position, float_styles.hpp); they stream into the field writer
// (float_field.hpp): the text is never held whole. "#" keeps the point at
// precision 0.
#include "engine/convert.hpp"
#include "engine/digits.hpp"
#include "engine/float_decimal.hpp"
#include "engine/float_fast.hpp"
#include "engine/float_field.hpp"
#include "engine/float_styles.hpp"

namespace zq::engine {
namespace {

// Every value of each format fits these: about 400 bytes for a double and
// 5 KiB for an x87 long double (5^16445 has 11495 digits).
constexpr size_t kDoubleLimbs = storage_bound(kDblMinExp2, kDblMaxBits);
constexpr size_t kLongDoubleLimbs = storage_bound(kLdMinExp2, kLdMaxBits);
// A pair of doubles (double-double): both expansions and their sum, 2 KiB.
constexpr size_t kPairLimbs = sum_storage_bound(kDblMinExp2, kDblMaxBits);

// A finite value (or zero) in limbs.
void put_decimal(sink &s, const directive &d, bool negative, const decimal &x, uint64_t p) {
    decimal_body body{&x, p > 0 || d.hash, p < x.digits ? p : x.digits};
    put_number(s, d, negative, body, p - body.shown);
}

// The precision of f: 6 unless the directive gives one.
uint64_t f_precision(const directive &d) {
    return d.has_precision ? static_cast<uint64_t>(d.precision) : 6;
}

// The text of f's usual case: the sign (none for '\0'), the integer
// digits, the point and the p fraction digits, each written once where it
// stays; returns the end.
char *write_fixed_parts(char *t, char sign, uint64_t whole, uint64_t fraction, uint64_t p,
                        bool point) {
    *t = sign; // the digits start on it when there is no sign
    t += sign != '\0';
    const size_t n = decimal_length64(whole);
    if (n <= 18)
        to_fixed_short(whole, t, n);
    else
        to_fixed(whole, t, n);
    t += n;
    if (!point) return t;
    *t++ = '.';
    if (p <= 18)
        to_fixed_short(fraction, t, static_cast<size_t>(p));
    else
        to_fixed(fraction, t, static_cast<size_t>(p));
    return t + p;
}

// The short road (float_fast.hpp) for a value it can take; false otherwise.
// In its usual case the digits come as numbers and, without a width, go
// straight into the buffer when the longest such text fits there now.
bool put_fast(sink &s, const directive &d, const fvalue &v) {
    if (v.kind != fkind::finite || v.hi != 0) return false;
    uint64_t p = f_precision(d);
    const bool point = p > 0 || d.hash;
    char room[kFixedFastRoom];
    std::string_view text;
    uint64_t zeros = 0;
    uint64_t whole = 0, fraction = 0;
    if (p <= kFixedPartsMaxPrecision && fixed_fast_parts(v.lo, v.exp2, p, whole, fraction)) {
        constexpr size_t kLongest = 1 + 20 + 1 + 19; // sign, 2^64 - 1, point, p <= 19
        static_assert(kLongest <= kFixedFastRoom);
        if (d.width <= 0 && fits_now(s, kLongest)) {
            char *start = s.buf + s.used;
            char *end =
                write_fixed_parts(start, sign_char(d, v.negative), whole, fraction, p, point);
            const auto len = static_cast<size_t>(end - start);
            s.used += len;
            s.count += static_cast<int64_t>(len);
            return true;
        }
        char *end = write_fixed_parts(room, '\0', whole, fraction, p, point);
        text = {room, static_cast<size_t>(end - room)};
    } else {
        fixed_digits digits;
        if (!fixed_fast(v.lo, v.exp2, p, room, digits)) return false;
        text = digits.text(point);
        zeros = p - digits.frac_len;
    }
    put_number(s, d, v.negative, text_body{text}, zeros);
    return true;
}

// Prints v with Limbs of storage on this frame; kept out of line so that
// only an f conversion pays for the frame, and only its own format's size.
template <size_t Limbs>
[[gnu::noinline]] void print_float(sink &s, const directive &d, const fvalue &v) {
    if (v.kind == fkind::nan || v.kind == fkind::inf) return put_special(s, d, v);
    uint64_t p = f_precision(d);
    uint32_t storage[Limbs];
    decimal x;
    bool fixed = is_fixed_style(d);
    if (!fixed && put_exponent_large(s, d, v, storage, Limbs)) return;
    if (v.kind == fkind::zero) {
        x.ip = storage;
    } else if (fixed ? !expand_at(v, p, storage, Limbs, x)
                     : !expand_for_exponent_style(d, v, storage, Limbs, x)) {
        ZQ_DEBUG_ASSERT(false); // the bound covers every value of the format
        fail(s, EOVERFLOW);
        return;
    }
    if (!fixed) return put_exponent_style(s, d, v.negative, x);
    put_decimal(s, d, v.negative, x, p);
}

// A double-double: the exact sum of its two parts, expanded limb-wise.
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

} // namespace

void put_double(sink &s, const directive &d, double value) {
    fvalue v = decode_double(value);
    if (!(is_fixed_style(d) ? put_fast(s, d, v) : put_exponent_fast(s, d, v)))
        print_float<kDoubleLimbs>(s, d, v);
}

#if ZQ_LD_FORMAT == ZQ_LD_DOUBLE_DOUBLE
void put_long_double(sink &s, const directive &d, long double value) {
    print_pair(s, d, decode_long_double_pair(value));
}
#else
void put_long_double(sink &s, const directive &d, long double value) {
    fvalue v = decode_long_double(value);
    if (!(is_fixed_style(d) ? put_fast(s, d, v) : put_exponent_fast(s, d, v)))
        print_float<kLongDoubleLimbs>(s, d, v);
}
#endif

void put_value(sink &s, const directive &d, const fvalue &v) {
    // room for every value of every long double format (binary128's
    // smallest subnormal is 2^-16494)
    constexpr size_t kAnyLimbs = storage_bound(-16494, 16384);
    static_assert(kAnyLimbs >= kLongDoubleLimbs && kAnyLimbs >= kDoubleLimbs);
    print_float<kAnyLimbs>(s, d, v);
}

void put_double_double(sink &s, const directive &d, double hi, double lo) {
    print_pair(s, d, decode_double_double(hi, lo));
}

void put_float(sink &s, const directive &d, const arg_value &a) {
    bool is_long = kind_of(conv_class::floating, d.len) == arg_kind::ldbl;
    switch (d.conv) {
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G': // the style follows d.conv
        if (is_long)
            put_long_double(s, d, a.ld);
        else
            put_double(s, d, a.f);
        break;
    default: // a A: their argument is taken; no writer yet
        break;
    }
}

void convert_float(sink &s, const directive &d, va_list *ap) {
    if (kind_of(conv_class::floating, d.len) == arg_kind::ldbl)
        put_long_double(s, d, fetch_kind<arg_kind::ldbl>(ap).ld);
    else
        put_double(s, d, fetch_kind<arg_kind::dbl>(ap).f);
}

} // namespace zq::engine
