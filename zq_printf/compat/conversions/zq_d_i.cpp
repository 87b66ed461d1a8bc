// SPDX-License-Identifier: MIT
// The d and i conversions (D and I alike): a signed integer in decimal, with
// the precision, the "+" and space flags and the width.
//
// The entry is the engine's conversion. The named steps keep their text
// contracts (each frees the text it is given and returns or hands on a new
// one) and apply the engine's rules through zq_field.hpp.
#include "conversions/zq_field.hpp"

#include <cstdlib>
#include <string_view>
#include <type_traits>

using namespace zq::conv;

extern "C" {

void zq_d_i(t_data *list, va_list *arg) {
    zq::engine::directive d = zq::directive_of(list);
    zq::record_sink out(list);
    zq::engine::put_signed(out, d, zq::engine::fetch_signed(d, arg));
}

// The argument as the length says: l, ll, z, j, t their types; h, hh and L
// an int (cut by zq_help_i), and so does no modifier.
long long zq_length_d(t_data *list, va_list *arg) {
    zq::engine::directive d = zq::directive_of(list);
    if (d.len == zq::engine::length::h || d.len == zq::engine::length::hh ||
        d.len == zq::engine::length::L)
        d.len = zq::engine::length::none; // the int itself; zq_help_i cuts it
    return zq::engine::fetch_signed(d, arg);
}

// h (and L, which shares its code) keeps the low 16 bits as a signed number,
// hh the low 8 bits; other codes leave the value as it is.
long long zq_help_i(t_data *list, long long value) {
    switch (list->length) {
    case ZQ_LENGTH_H:
        return static_cast<int16_t>(value);
    case ZQ_LENGTH_HH:
        return static_cast<int8_t>(value);
    default:
        return value;
    }
}

char *zq_conversion_d(long long n) {
    char digits[kMaxDigits];
    char *end = digits + kMaxDigits;
    size_t k = to_digits(zq::engine::magnitude(n), 10, kLowerDigits, end);
    return make_text(nullptr, n < 0 ? "-" : "", 0, std::string_view(end - k, k));
}

char *zq_accuracy(t_data *list, char *tmp) {
    if (lost_text(list, tmp)) return nullptr;
    list->tmp = list->accuracy;
    std::string_view text(tmp);
    size_t s = !text.empty() && text[0] == '-' ? 1 : 0;
    std::string_view digits = tail(text, s);
    precision_result r = apply_precision(list, digits.size(), is_zero_text(digits));
    char *result = make_text(list, head(text, s), r.zeros, head(digits, r.ndigits));
    std::free(tmp);
    return result;
}

void zq_plus_space(t_data *list, char *tmp) {
    if (lost_text(list, tmp)) return;
    zq_clean_counts(list);
    char sign = sign_for(list, tmp[0] == '-');
    if (sign == '\0' || sign == '-') { // nothing to add: the text goes on as it is
        zq_width_d(list, tmp);
        return;
    }
    char *signed_text = make_text(list, std::string_view(&sign, 1), 0, tmp);
    std::free(tmp);
    zq_width_d(list, signed_text);
}

} // extern "C"
