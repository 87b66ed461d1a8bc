// SPDX-License-Identifier: MIT
// The NUL character of the c conversion. It is written as one counted byte
// (the string writers stop at a NUL), in front of or behind its fill as the
// flags say; with a width it always counts exactly the width.
//
// The fill follows the rule of every other character: spaces before it, spaces
// after it with "-", zeros before it with "0" unless the directive has a
// precision. It streams, so no fill buffer is made: zq_width_null hands
// zq_minus_null a null `res`. Every routine frees the string it is given (and
// `res` when given one).
#include "conversions/zq_field.hpp"

#include <cstdlib>
#include <string_view>

using zq::conv::pad;

namespace {

// The character held in str (a NUL), written with `fill` fill characters.
void put_nul(t_data *list, const char *str, int64_t fill, pad where) {
    if (zq::conv::lost_text(list, str)) return;
    zq::conv::put_padded(list, fill, where, {}, 0, std::string_view(str, 1));
    list->width = 0;
}

} // namespace

extern "C" {

void zq_null(t_data *list, char *str) {
    zq_clean_counts(list);
    if (list->width > 1) {
        zq_width_null(list, str);
        return;
    }
    put_nul(list, str, 0, pad::before);
    zq_clean_s(str);
}

void zq_width_null(t_data *list, char *tmp) {
    list->width -= 1; // from here on: the number of fill characters
    zq_clean_counts(list);
    if (list->minus_null == '-' || list->minus_null == '0') {
        zq_minus_null(list, tmp, nullptr);
        return;
    }
    put_nul(list, tmp, list->width, pad::before);
    zq_clean_s(tmp);
}

void zq_minus_null(t_data *list, char *tmp, char *res) {
    put_nul(list, tmp, list->width, zq::conv::number_pad(list));
    zq_clean_s(tmp);
    zq_clean_s(res);
}

} // extern "C"
