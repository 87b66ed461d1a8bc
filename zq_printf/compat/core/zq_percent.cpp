// SPDX-License-Identifier: MIT
// The percent conversion: "%" padded to the directive's width, written by
// the engine. The three named writers place the fill themselves; the buffer
// they are given receives the sign and its terminator at index x.
#include "core/zq_out.hpp"

namespace {

// Padding characters for the field: width 0 or 1 means none.
int64_t pad_count(const t_data *list) {
    return list->width > 1 ? list->width - 1 : 0;
}

void put_sign(t_data *list, char *s, int64_t x, zq::engine::pad where) {
    int64_t pad = pad_count(list);
    if (s != nullptr) {
        s[x] = '%';
        s[x + 1] = '\0';
    }
    zq::record_sink out(list);
    zq::put_counted_fill(out, pad, where, {}, 0, "%");
    list->width -= pad;
}

} // namespace

extern "C" {

void zq_first_procent(t_data *list, char *s, int64_t x) {
    put_sign(list, s, x, zq::engine::pad::after);
}

void zq_second_procent(t_data *list, char *s, int64_t x) {
    put_sign(list, s, x, zq::engine::pad::zeros);
}

void zq_third_procent(t_data *list, char *s, int64_t x) {
    put_sign(list, s, x, zq::engine::pad::before);
}

int32_t zq_procent(t_data *list, int32_t i) {
    zq::record_sink out(list);
    zq::engine::put_percent(out, zq::directive_of(list));
    return i + 1;
}

} // extern "C"
