// SPDX-License-Identifier: MIT
// The u conversion (U alike): an unsigned integer in decimal, with the
// precision and the width; the "+", space and "#" flags have no effect.
//
// The entry is the engine's conversion; the named text steps apply the
// engine's rules through zq_field.hpp to heap texts (each frees the text it
// is given).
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
    zq_u_help(list, zq::engine::fetch_unsigned(zq::directive_of(list), arg));
}

void zq_u_help(t_data *list, uint64_t value) {
    zq::engine::directive d = zq::directive_of(list);
    d.conv = 'u';
    zq::record_sink out(list);
    zq::engine::put_unsigned(out, d, value);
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
