// SPDX-License-Identifier: MIT
// Readers of digit runs and of the "l" and "h" length modifiers, over the
// engine's parser steps.
#include "core/zq_out.hpp"

using zq::parse_step;

extern "C" {

int32_t zq_isdigit(int32_t c) {
    return c >= '0' && c <= '9';
}

int32_t zq_isalpha(int32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Reads the digit run at i; the value saturates at INT_MAX and the whole run
// is consumed. Returns the index of the last digit.
int32_t zq_take_digit(const char *format, int32_t i, t_data *list) {
    if (!zq_isdigit(format[i])) { // no run: the value 0, as an empty run reads
        (list->point == '0' ? list->width : list->accuracy) = 0;
        return i - 1;
    }
    return parse_step(list, [&](zq::engine::parse_state &st) {
        return static_cast<int32_t>(zq::engine::parse_digits(st, format, static_cast<size_t>(i)));
    });
}

int32_t zq_l(const char *format, int32_t i, t_data *list) {
    return parse_step(list, [&](zq::engine::parse_state &st) {
        return i + (zq::engine::parse_length(st, 'l', format[i + 1]) ? 1 : 0);
    });
}

int32_t zq_h(const char *format, int32_t i, t_data *list) {
    return parse_step(list, [&](zq::engine::parse_state &st) {
        return i + (zq::engine::parse_length(st, 'h', format[i + 1]) ? 1 : 0);
    });
}

} // extern "C"
