// SPDX-License-Identifier: MIT
// The p conversion (P alike, always lower case): a pointer as "0x" and its
// address in hexadecimal. The precision counts digits after the prefix; the
// null pointer prints 0x0, or the bare prefix with a precision of 0. The
// "#", "+" and space flags and the length modifiers have no effect.
//
// The entry is the engine's conversion; the named text steps apply the
// engine's rules through zq_field.hpp (zq_accuracy_p frees its text, zq_null_p does not).
#include "conversions/zq_field.hpp"

#include <cstdlib>
#include <string_view>

using namespace zq::conv;

namespace {

constexpr std::string_view kPrefix = "0x";

} // namespace

extern "C" {

void zq_p(t_data *list, va_list *arg) {
    zq_clean_counts(list);
    auto value = static_cast<uint64_t>(
        reinterpret_cast<uintptr_t>(zq::engine::fetch(zq::engine::arg_kind::pointer, arg).p));
    zq::record_sink out(list);
    zq::engine::put_pointer(out, zq::directive_of(list), value);
}

char *zq_conversion_p(uint64_t value, int base) {
    return digits_text(value, base, kLowerDigits, 16);
}

char *zq_accuracy_p(t_data *list, char *tmp) {
    if (lost_text(list, tmp)) return nullptr;
    zq_clean_counts(list);
    std::string_view text(tmp);
    std::string_view prefix = head(text, kPrefix.size());
    std::string_view digits = tail(text, prefix.size());
    list->len = static_cast<int64_t>(digits.size());
    precision_result r = apply_precision(list, digits.size(), digits == "0");
    char *result = r.ndigits == 0 && !digits.empty()
                       ? zq_null_p(tmp, list)
                       : make_text(list, prefix, r.zeros, head(digits, r.ndigits));
    std::free(tmp);
    return result;
}

char *zq_null_p(char *tmp, t_data *list) {
    zq_clean_counts(list);
    if (lost_text(list, tmp)) return nullptr;
    return make_text(list, head(tmp, kPrefix.size()), 0, {});
}

} // extern "C"
