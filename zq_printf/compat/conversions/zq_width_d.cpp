// SPDX-License-Identifier: MIT
// The width stage of the integer conversions and of c: a finished text
// (digits, precision zeros, sign or prefix) widened to the field width by
// the "-" and "0" flags and written.
//
// Ownership: every routine here frees the text it is given, on every path,
// and frees the `buf` it is given (never written). The fill streams
// through the call buffer, so no buffer of the field's size is ever made;
// zq_width_d hands the fill routines a null `buf`.
#include "conversions/zq_field.hpp"

#include <cstdlib>
#include <cstring>
#include <string_view>

using zq::conv::pad;

namespace {

// Writes `text` with list->width fill characters placed by `where`, then
// releases the text and the buffer. The width is spent afterwards.
void fill_and_write(t_data *list, char *text, char *buf, pad where) {
    zq_clean_counts(list);
    if (!zq::conv::lost_text(list, text)) {
        std::string_view t(text);
        size_t p = where == pad::zeros ? zq::conv::prefix_length(t) : 0;
        zq::conv::put_padded(list, list->width, where, zq::conv::head(t, p), 0,
                             zq::conv::tail(t, p));
        list->width = 0;
    }
    zq_clean_s(text);
    zq_clean_s(buf);
}

} // namespace

extern "C" {

void zq_width_d(t_data *list, char *text) {
    if (zq::conv::lost_text(list, text)) return;
    list->len = static_cast<int64_t>(std::strlen(text));
    zq_clean_counts(list);
    if (list->width <= list->len) {
        zq_write_and_clean_s(list, text);
        return;
    }
    list->width -= list->len; // from here on: the number of fill characters
    if (list->minus_null == '-')
        zq_minus_d(list, text, nullptr);
    else if (list->minus_null == '0')
        zq_null_d(list, text, nullptr);
    else
        zq_point_d(list, text, nullptr);
}

void zq_point_d(t_data *list, char *text, char *buf) {
    fill_and_write(list, text, buf, pad::before);
}

void zq_minus_d(t_data *list, char *text, char *buf) {
    fill_and_write(list, text, buf, pad::after);
}

// With a precision the zero flag has no effect; otherwise zeros go after a
// sign or a "0x"/"0X" prefix.
void zq_null_d(t_data *list, char *text, char *buf) {
    fill_and_write(list, text, buf,
                   zq::engine::pad_for(zq::engine::justify::zeros, list->point != '.'));
}

} // extern "C"
