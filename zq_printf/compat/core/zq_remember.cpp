// SPDX-License-Identifier: MIT
// The parser's named steps on a record: each hands the record's directive
// fields to the engine's parser step and stores the result back.
#include "core/zq_out.hpp"

#include <climits>

using zq::parse_step;

extern "C" {

int32_t zq_parcing(const char *format, va_list *arg, int32_t i, t_data *list) {
    size_t end = parse_step(list, [&](zq::engine::parse_state &st) {
        return zq::engine::parse_whole(st, format, static_cast<size_t>(i),
                                       [&](zq::engine::parse_state &star) {
                                           zq::engine::parse_star(star, zq::star_arg(arg));
                                           return true;
                                       });
    });
    if (end == SIZE_MAX || end >= zq::engine::kLastIndex) { // as long as the index range
        zq::fail(list, EOVERFLOW);
        return zq::engine::kLastIndex;
    }
    auto at = static_cast<int32_t>(end);
    if (format[at] == '%') return zq_procent(list, at);
    if (format[at] == '\0') return at; // cut off by the end of the string: prints nothing
    rem_type(format, at, list);
    zq_allocation(list, arg);
    return at + 1;
}

void rem_flag(const char *format, int32_t i, t_data *list) {
    parse_step(list, [&](zq::engine::parse_state &st) {
        zq::engine::parse_flag(st, format[i]);
        return 0;
    });
}

void rem_null(const char *, int32_t, t_data *list) {
    parse_step(list, [&](zq::engine::parse_state &st) {
        zq::engine::parse_flag(st, '0');
        return 0;
    });
}

int32_t rem_width_accuracy(const char *format, va_list *arg, int32_t i, t_data *list) {
    char c = format[i];
    if (c == '.' || c == '*') {
        int star = c == '*' ? zq::star_arg(arg) : 0;
        parse_step(list, [&](zq::engine::parse_state &st) {
            if (c == '.')
                zq::engine::parse_dot(st);
            else
                zq::engine::parse_star(st, star);
            return 0;
        });
        return i;
    }
    return zq_take_digit(format, i, list);
}

int32_t rem_length(const char *format, int32_t i, t_data *list) {
    return parse_step(list, [&](zq::engine::parse_state &st) {
        return i + (zq::engine::parse_length(st, format[i], format[i + 1]) ? 1 : 0);
    });
}

void rem_type(const char *format, int32_t i, t_data *list) {
    if (list->type == '.') list->type = format[i];
}

} // extern "C"
