// SPDX-License-Identifier: MIT
// The sign step on a text: "+" or " " in front of every text without a sign
// of its own ("+nan", " inf", "+0.000000"). Frees its text; returns a new one,
// or null when memory runs out.
#include "float/zq_f_field.hpp"

#include <cstring>

extern "C" char *zq_plus_space_f(t_data *list, char *text) {
    if (list != nullptr && text != nullptr) list->len = static_cast<int64_t>(std::strlen(text));
    return zq::fp::restyle(list, text, zq::fp::apply_sign);
}
