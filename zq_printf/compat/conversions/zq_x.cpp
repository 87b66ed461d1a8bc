// SPDX-License-Identifier: MIT
// The x and X conversions: an unsigned integer in base 16 with lower- or
// upper-case digits, the precision, the "#" prefix "0x"/"0X" (only for a
// value that is not zero) and the width; "+" and space have no effect.
//
// The entry is the engine's conversion; the named text steps (each frees the
// text it is given) apply the engine's rules through zq_field.hpp.
#include "conversions/zq_field.hpp"

#include <cstdlib>
#include <cstring>
#include <string_view>

using namespace zq::conv;

namespace {

const char *digit_table(const t_data *list) {
    return list != nullptr && list->type == 'X' ? kUpperDigits : kLowerDigits;
}

} // namespace

extern "C" {

void zq_x(t_data *list, va_list *arg) {
    zq_clean_counts(list);
    zq::engine::directive d = zq::directive_of(list);
    d.conv = list->type == 'X' ? 'X' : 'x';
    uint64_t value = zq::engine::fetch_unsigned(d, arg);
    list->nol = value == 0 ? 1 : 0;
    zq::record_sink out(list);
    zq::engine::put_unsigned(out, d, value);
}

char *zq_conversion_x(uint64_t value, int base, t_data *list) {
    return digits_text(value, base, digit_table(list), 16);
}

char *zq_accuracy_x(t_data *list, char *tmp) {
    if (lost_text(list, tmp)) return nullptr;
    zq_clean_counts(list);
    list->len = static_cast<int64_t>(std::strlen(tmp));
    return precise_digits(list, tmp);
}

void zq_oktotorp_x(t_data *list, char *tmp) {
    if (lost_text(list, tmp)) return;
    zq_clean_counts(list);
    std::string_view prefix = hex_prefix(list, list->nol != 0);
    if (prefix.empty()) {
        zq_width_d(list, tmp);
        return;
    }
    char *prefixed = make_text(list, prefix, 0, tmp);
    std::free(tmp);
    zq_width_d(list, prefixed);
}

} // extern "C"
