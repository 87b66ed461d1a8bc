// SPDX-License-Identifier: MIT
// The record's reset and release, and the writers that the conversions hand
// their finished texts to. zq_write_and_clean_s takes ownership of its text
// and frees it on every path; zq_write leaves the text with its caller.
#include "core/zq_out.hpp"

#include <cstdlib>
#include <cstring>

extern "C" {

void zq_clean_counts(t_data *list) {
    list->i = 0;
    list->j = 0;
}

void zq_clean_list(t_data *list) {
    list->percent = '.';
    list->plus_space = '.';
    list->minus_null = '.';
    list->hash = '.';
    list->point = '0';
    list->type = '.';
    list->width = 0;
    list->accuracy = 0;
    list->length = ZQ_LENGTH_NONE;
    list->len = 0;
    list->i = 0;
    list->j = 0;
    list->tmp = 0;
    list->nol = 0;
    list->h_mark = 0;
    list->big_l_mark = 0;
    list->small_l_mark = 0;
}

void zq_clean_all(t_data *list) {
    std::free(list);
}

void zq_clean_s(char *s) {
    std::free(s);
}

void zq_write(t_data *list, char *s) {
    zq_clean_counts(list);
    if (s == nullptr) return;
    size_t n = std::strlen(s);
    zq::out_bytes(list, s, n);
    list->i = static_cast<int64_t>(n);
}

void zq_write_and_clean_s(t_data *list, char *s) {
    zq_write(list, s);
    zq_clean_s(s);
}

} // extern "C"
