// SPDX-License-Identifier: MIT
// The padding writers of the s conversion. On entry list->width holds the
// number of fill characters (zq_width_s) and list->len the text's length;
// each writes the printed part of the text (all of it, or up to the
// precision) with its fill, spends the width and frees `buf` when given one.
#include "conversions/zq_field.hpp"

#include <string_view>

using namespace zq::conv;

namespace {

void put_string(t_data *list, const char *text, char *buf, pad where) {
    zq_clean_counts(list);
    if (text == nullptr) { // no text to print: a caller's error, not a field
        zq::fail(list, EINVAL);
        zq_clean_s(buf);
        return;
    }
    put_padded(list, list->width, where, {}, 0,
               std::string_view(text, static_cast<size_t>(shown_length(list))));
    list->width = 0;
    zq_clean_s(buf);
}

} // namespace

extern "C" {

// Zeros, then the text.
void zq_list_null(t_data *list, const char *text, char *buf) {
    put_string(list, text, buf, pad::zeros);
}

// Spaces, then the text.
void zq_list_null2(t_data *list, const char *text, char *buf) {
    put_string(list, text, buf, pad::before);
}

// Spaces after the text with "-", before it otherwise.
void zq_list_null3(t_data *list, const char *text, char *buf) {
    put_string(list, text, buf, zq::engine::pad_for(zq::directive_of(list).just, false));
}

} // extern "C"
