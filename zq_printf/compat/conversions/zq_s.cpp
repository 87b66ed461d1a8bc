// SPDX-License-Identifier: MIT
// The s conversion (S alike): a string, limited by the precision and padded
// to the width. The entry is the engine's conversion. The named case
// routines are chosen by whether the width and the precision are nonzero;
// the null pointer has routines of its own (zq_null_s.cpp) and the padding
// writers live in zq_help_s2.cpp. A `buf` they are given is only freed.
//
// The argument string is only read: with a precision no byte past it is
// read, so an array without a terminator prints safely.
//
// The "0" flag pads with zeros in front of the (precision-limited) text,
// with or without a precision.
#include "conversions/zq_field.hpp"

#include <cstring>

using namespace zq::conv;

extern "C" {

void zq_s(t_data *list, va_list *arg) {
    const char *str = static_cast<const char *>(zq::engine::fetch(zq::engine::arg_kind::pointer, arg).p);
    zq::record_sink out(list);
    zq::engine::put_string(out, zq::directive_of(list), str);
}

void zq_before(t_data *list, const char *str, char *buf) {
    if (list->width != 0)
        (list->accuracy != 0 ? zq_first_s : zq_third_s)(list, str, buf);
    else
        (list->accuracy != 0 ? zq_fourth_s : zq_second_s)(list, str, buf);
}

// Width and precision: the first characters up to the precision, padded.
void zq_first_s(t_data *list, const char *text, char *buf) {
    zq_only_width(list, text, buf);
}

// No width, no precision or precision 0: the text, or nothing.
void zq_second_s(t_data *list, const char *text, char *buf) {
    zq_clean_counts(list);
    list->width = 0;
    zq_list_null2(list, text, buf);
}

// Width, no precision or precision 0: the text (or nothing) padded.
void zq_third_s(t_data *list, const char *text, char *buf) {
    if (shown_length(list) <= list->width)
        zq_only_width(list, text, buf);
    else
        zq_width_null_s(list, text, buf);
}

// Precision, no width: the first characters up to the precision.
void zq_fourth_s(t_data *list, const char *text, char *buf) {
    zq_second_s(list, text, buf);
}

// Turns the width into the number of fill characters: the width less the
// printed part of the text, never below 0.
void zq_width_s(t_data *list) {
    int64_t shown = shown_length(list);
    list->width = list->width > shown ? list->width - shown : 0;
}

// Pads by the flag: spaces after with "-", zeros before with "0", spaces
// before otherwise.
void zq_only_width(t_data *list, const char *text, char *buf) {
    zq_width_s(list);
    if (list->minus_null == '0')
        zq_list_null(list, text, buf);
    else
        zq_list_null3(list, text, buf);
}

// The same padding for a text wider than the field or a null pointer's text.
void zq_width_null_s(t_data *list, const char *text, char *buf) {
    zq_only_width(list, text, buf);
}

} // extern "C"
