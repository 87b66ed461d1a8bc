// The d and i conversions (D and I alike): a signed integer in decimal, with
// the precision, the "+" and space flags and the width.
//
// The entry prints without building heap texts: digits go to a small array
// on the stack and the field streams out. The named steps keep their text
// contracts (each frees the text it is given and returns or hands on a new
// one) and apply the very same rules from zq_field.hpp.
#include "conversions/zq_field.hpp"

#include <cstdlib>
#include <string_view>
#include <type_traits>

using namespace zq::conv;

namespace {

// The magnitude of a signed value; the most negative one has no positive
// counterpart, so the magnitude is taken in unsigned arithmetic.
constexpr uint64_t magnitude(long long v) {
    return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

} // namespace

extern "C" {

void zq_d_i(t_data *list, va_list *arg) {
    long long value = zq_length_d(list, arg);
    if (list->length == 3 || list->length == 5) value = zq_help_i(list, value);
    uint64_t mag = magnitude(value);
    char digits[kMaxDigits];
    char *end = digits + kMaxDigits;
    size_t n = to_digits(mag, 10, kLowerDigits, end);
    precision_result r = apply_precision(list, n, mag == 0);
    char sign = sign_for(list, value < 0);
    list->len = static_cast<int64_t>(n);
    put_field(list, number_pad(list), std::string_view(&sign, sign != '\0' ? 1 : 0), r.zeros,
              std::string_view(end - n, r.ndigits));
}

// l and ll take 64 bits; every other code (none, h, hh, L) takes an int.
long long zq_length_d(t_data *list, va_list *arg) {
    switch (list->length) {
    case 2:
        return va_arg(*arg, long);
    case 4:
        return va_arg(*arg, long long);
    case ZQ_LENGTH_Z:
        return va_arg(*arg, std::make_signed_t<size_t>);
    case ZQ_LENGTH_J:
        return va_arg(*arg, intmax_t);
    case ZQ_LENGTH_T:
        return va_arg(*arg, ptrdiff_t);
    default:
        return va_arg(*arg, int);
    }
}

// h (and L, which shares its code) keeps the low 16 bits as a signed number,
// hh the low 8 bits; other codes leave the value as it is.
long long zq_help_i(t_data *list, long long value) {
    switch (list->length) {
    case 3:
        return static_cast<int16_t>(value);
    case 5:
        return static_cast<int8_t>(value);
    default:
        return value;
    }
}

char *zq_conversion_d(long long n) {
    char digits[kMaxDigits];
    char *end = digits + kMaxDigits;
    size_t k = to_digits(magnitude(n), 10, kLowerDigits, end);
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
