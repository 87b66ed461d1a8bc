// SPDX-License-Identifier: MIT
// The o conversion (O alike): an unsigned integer in base 8, with the
// precision, the "#" form and the width; "+" and space have no effect.
//
// The entry is the engine's conversion; the named text steps (each frees the
// text it is given) apply the engine's rules through zq_field.hpp.
#include "conversions/zq_field.hpp"

#include <cstdlib>
#include <string_view>

using namespace zq::conv;

namespace {

inline constexpr char kOctalDigits[] = "01234567";

} // namespace

extern "C" {

void zq_o(t_data *list, va_list *arg) {
    zq::engine::directive d = zq::directive_of(list);
    d.conv = 'o';
    zq::record_sink out(list);
    zq::engine::put_unsigned(out, d, zq::engine::fetch_unsigned(d, arg));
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
