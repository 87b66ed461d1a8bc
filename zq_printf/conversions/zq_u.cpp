// The u conversion (U alike): an unsigned integer in decimal, with the
// precision and the width; the "+", space and "#" flags have no effect.
//
// zq_u_help is the allocation-free road of the conversion; the named text
// steps apply the same rules from zq_field.hpp to heap texts (each frees the
// text it is given).
#include "conversions/zq_field.hpp"

#include <cstdlib>
#include <cstring>
#include <string_view>

using namespace zq::conv;

namespace {

inline constexpr char kDecimalDigits[] = "0123456789";

} // namespace

extern "C" {

void zq_u(t_data *list, va_list *arg) {
    zq_clean_counts(list);
    zq_u_help(list, fetch_unsigned(list, arg));
}

void zq_u_help(t_data *list, uint64_t value) {
    char digits[kMaxDigits];
    char *end = digits + kMaxDigits;
    size_t n = to_digits(value, 10, kDecimalDigits, end);
    precision_result r = apply_precision(list, n, value == 0);
    list->len = static_cast<int64_t>(n);
    put_field(list, number_pad(list), {}, r.zeros, std::string_view(end - n, r.ndigits));
}

char *zq_conversion_u(uint64_t value, int base) {
    return digits_text(value, base, kDecimalDigits, 10);
}

char *zq_accuracy_u(t_data *list, char *tmp) {
    if (lost_text(list, tmp)) return nullptr;
    zq_clean_counts(list);
    list->len = static_cast<int64_t>(std::strlen(tmp));
    return precise_digits(list, tmp);
}

} // extern "C"
