// Styles e and g on an exact expansion: one rounding step at the position
// the style keeps (round_at_position, which may fall inside the integer
// part), then the digits from the most significant one.
#include "engine/float_styles.hpp"

#include "engine/float_field.hpp"

#include <string_view>

namespace zq::engine {
namespace {

// "e+05", "E-4951": the exponent with its sign and at least two digits.
struct exponent_text {
    char text[8];
    size_t len = 0;

    exponent_text(int64_t x, bool upper) {
        text[len++] = upper ? 'E' : 'e';
        text[len++] = x < 0 ? '-' : '+';
        uint64_t m = magnitude(x); // below 5000 for every format
        char low_first[6];
        size_t n = 0;
        do {
            low_first[n++] = static_cast<char>('0' + m % 10);
            m /= 10;
        } while (m != 0 && n < sizeof low_first);
        if (n < 2) low_first[n++] = '0';
        while (n > 0)
            text[len++] = low_first[--n];
    }
    std::string_view view() const { return {text, len}; }
};

// The significand of style e: the digit of weight 10^top, then (when
// `point`) "." and the `shown` digits below it.
struct significand_body {
    const decimal *x;
    int64_t top;
    bool point;
    uint64_t shown;

    uint64_t size() const { return 1 + (point ? 1 : 0) + shown; }
    char *write_to(char *p) const {
        p = put_digits(*x, top, 1, p);
        if (point) *p++ = '.';
        return put_digits(*x, top - 1, shown, p);
    }
    void stream(sink &s) const {
        char first[2];
        char *end = put_digits(*x, top, 1, first);
        if (point) *end++ = '.';
        store_bytes(s, first, static_cast<size_t>(end - first));
        stream_digits(s, *x, top - 1, shown);
    }
};

// Digits below the leading one (of weight 10^lead) that the expansion has:
// below the last fraction digit every digit is 0.
uint64_t digits_below(const decimal &x, int64_t lead) {
    int64_t n = lead + static_cast<int64_t>(x.digits);
    return n > 0 ? static_cast<uint64_t>(n) : 0;
}

// Style e with `after` digits after the point, on x rounded already with
// its leading digit at 10^lead; `strip` drops trailing zeros (g without
// "#").
void put_scientific(sink &s, const directive &d, bool negative, const decimal &x, int64_t lead,
                    uint64_t after, bool strip) {
    uint64_t shown = digits_below(x, lead);
    if (shown > after) shown = after;
    while (strip && shown > 0 && digit_at(x, lead - static_cast<int64_t>(shown)) == 0)
        --shown;
    uint64_t zeros = strip ? 0 : after - shown;
    bool point = shown + zeros > 0 || d.hash;
    exponent_text e(lead, float_upper(d));
    put_number(s, d, negative, significand_body{&x, lead, point, shown}, zeros, e.view());
}

// Style f with `after` fraction digits, on x rounded already.
void put_fixed(sink &s, const directive &d, bool negative, const decimal &x, uint64_t after,
               bool strip) {
    uint64_t shown = after < x.digits ? after : x.digits;
    while (strip && shown > 0 && digit_at(x, -static_cast<int64_t>(shown)) == 0)
        --shown;
    uint64_t zeros = strip ? 0 : after - shown;
    decimal_body body{&x, shown + zeros > 0 || d.hash, shown};
    put_number(s, d, negative, body, zeros);
}

// g's choice: style f when P > X >= -4.
constexpr bool general_is_fixed(int64_t p, int64_t x) {
    return p > x && x >= -4;
}

} // namespace

void put_exponent_style(sink &s, const directive &d, bool negative, decimal &x) {
    int64_t lead = leading_exponent(x);
    if ((d.conv | 0x20) == 'e') {
        int64_t p = d.has_precision ? d.precision : 6;
        round_at_position(x, p - lead, static_cast<uint64_t>(p));
        put_scientific(s, d, negative, x, leading_exponent(x), static_cast<uint64_t>(p), false);
        return;
    }
    int64_t p = !d.has_precision ? 6 : d.precision == 0 ? 1 : d.precision;
    // The rounding keeps p digits. Its rule depends on the style, the style
    // on the exponent after rounding; but the two tie rules differ only
    // when the last kept digit is even, and then rounding up carries into
    // no new digit, so the exponent before rounding chooses the same rule.
    bool fixed = general_is_fixed(p, lead);
    int64_t after = fixed ? p - 1 - lead : p - 1;
    round_at_position(x, p - 1 - lead, static_cast<uint64_t>(after));
    lead = leading_exponent(x);
    bool strip = !d.hash;
    if (general_is_fixed(p, lead))
        put_fixed(s, d, negative, x, static_cast<uint64_t>(p - 1 - lead), strip);
    else
        put_scientific(s, d, negative, x, lead, static_cast<uint64_t>(p - 1), strip);
}

} // namespace zq::engine
