// The o conversion (O alike): an unsigned integer in base 8, with the
// precision, the "#" form and the width; "+" and space have no effect.
//
// The entry prints without heap texts; the named text steps (each frees the
// text it is given) apply the same rules from zq_field.hpp.
#include "conversions/zq_field.hpp"

#include <cstdlib>
#include <string_view>

using namespace zq::conv;

namespace {

inline constexpr char kOctalDigits[] = "01234567";

} // namespace

extern "C" {

void zq_o(t_data *list, va_list *arg) {
    uint64_t value = fetch_unsigned(list, arg);
    char digits[kMaxDigits];
    char *end = digits + kMaxDigits;
    size_t n = to_digits(value, 8, kOctalDigits, end);
    precision_result r = apply_precision(list, n, value == 0);
    std::string_view body(end - n, r.ndigits);
    int64_t zeros = r.zeros + (octal_needs_zero(list, body, r.zeros) ? 1 : 0);
    list->len = static_cast<int64_t>(n);
    put_field(list, number_pad(list), {}, zeros, body);
}

char *zq_conversion_o(uint64_t value, int base) {
    return digits_text(value, base, kOctalDigits, 8);
}

char *zq_accuracy_o(t_data *list, char *tmp) {
    if (lost_text(list, tmp)) return nullptr;
    list->tmp = list->accuracy;
    return precise_digits(list, tmp);
}

void zq_oktotorp(t_data *list, char *tmp) {
    if (lost_text(list, tmp)) return;
    zq_clean_counts(list);
    if (!octal_needs_zero(list, tmp, 0)) {
        zq_width_d(list, tmp);
        return;
    }
    char *with_zero = make_text(list, {}, 1, tmp);
    std::free(tmp);
    zq_width_d(list, with_zero);
}

} // extern "C"
