// SPDX-License-Identifier: MIT
// The s conversion of a null pointer: the text "(null)", treated as an
// ordinary six-character string (a precision below 6 cuts it), except that
// with a precision above 0 the "0" flag pads with spaces.
//
// The text is a constant: nothing is allocated. A `buf` they are given is
// only freed.
#include "conversions/zq_field.hpp"

namespace {

constexpr char kNullText[] = "(null)";

} // namespace

extern "C" {

void zq_null_s(t_data *list) {
    zq_clean_counts(list);
    list->len = sizeof kNullText - 1;
    if (list->width != 0)
        (list->accuracy != 0 ? zq_first_null : zq_third_null)(list, kNullText, nullptr);
    else
        (list->accuracy != 0 ? zq_fourth_null : zq_second_null)(list, kNullText, nullptr);
}

// Width and precision: padded with spaces whatever the flag (after with "-").
void zq_first_null(t_data *list, const char *text, char *buf) {
    zq_width_s(list);
    zq_list_null3(list, text, buf);
}

void zq_second_null(t_data *list, const char *text, char *buf) {
    zq_second_s(list, text, buf);
}

// Width without a precision above 0: zeros with "0" ('%010.0s' gives ten
// zeros), spaces otherwise.
void zq_third_null(t_data *list, const char *text, char *buf) {
    zq_width_null_s(list, text, buf);
}

void zq_fourth_null(t_data *list, const char *text, char *buf) {
    zq_second_s(list, text, buf);
}

} // extern "C"
