// SPDX-License-Identifier: MIT
// The float conversions f, F, e, E, g and G: the argument (a long double
// for L, else a double) is decoded, and its digits are made exactly into
// limbs kept on this frame and rounded there (for f only up to the
// precision, default 6; for e and g every digit, then rounded at the
// style's position, float_styles.hpp); they stream into the field writer
// (float_field.hpp): the text is never held whole. "#" keeps the point at
// precision 0. A double-double is printed by its format's unit
// (formats/double_double.cpp).
#include "engine/float_print.hpp"
#include "engine/convert.hpp"
#include "engine/digits.hpp"
#include "engine/float_fast.hpp"

namespace zq::engine {
namespace {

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
// straight into the buffer when the longest such text fits there now. Out
// of line, so that its digit room is not on the stack under the exact
// road's frame when it declines a value.
[[gnu::noinline]] bool put_fast(sink &s, const directive &d, const fvalue &v) {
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

} // namespace

void put_double(sink &s, const directive &d, double value) {
    fvalue v = decode_double(value);
    if (!(is_fixed_style(d) ? put_fast(s, d, v) : put_exponent_fast(s, d, v)))
        print_float<kDoubleLimbs>(s, d, v);
}

namespace {

#if ZQ_LD_FORMAT == ZQ_LD_DOUBLE_DOUBLE
void put_long_double(sink &s, const directive &d, long double value) {
    print_pair(s, d, decode_long_double_pair(value));
}
#else
void put_long_double(sink &s, const directive &d, long double value) {
    fvalue v = decode_long_double(value);
    if (!(is_fixed_style(d) ? put_fast(s, d, v)
                            : put_exponent_fast(s, d, v) || put_exponent_scaled(s, d, v)))
        print_float<kLongDoubleLimbs>(s, d, v);
}
#endif

} // namespace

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
