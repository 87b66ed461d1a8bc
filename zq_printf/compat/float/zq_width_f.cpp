// SPDX-License-Identifier: MIT
// The width step on a text, and its three fills. zq_width_f pads the text to
// `width` by the "-" / "0" flag; zq_point_f (spaces in front), zq_minus_f
// (spaces behind) and zq_null_f (zeros after the sign; spaces in front of inf
// and nan) each write `width` fill characters and the text into `buf`, which
// has room for them and a terminator. All free their text; zq_width_f
// returns a new string (null when memory runs out), the fills return buf.
#include "float/zq_f_field.hpp"

#include <cstdlib>
#include <cstring>

namespace {

char *fill_into(t_data *list, char *text, char *buf, char how) {
    if (list != nullptr && text != nullptr && buf != nullptr) {
        zq::fp::f_field f = zq::fp::parse_text(text);
        if (list->width > 0) zq::fp::place_fill(f, how, static_cast<uint64_t>(list->width));
        list->width = 0;
        zq::fp::render_into(f, buf);
    }
    std::free(text);
    return buf;
}

} // namespace

extern "C" {

char *zq_point_f(t_data *list, char *text, char *buf) {
    return fill_into(list, text, buf, '.');
}

char *zq_minus_f(t_data *list, char *text, char *buf) {
    return fill_into(list, text, buf, '-');
}

char *zq_null_f(t_data *list, char *text, char *buf) {
    return fill_into(list, text, buf, '0');
}

char *zq_width_f(t_data *list, char *text) {
    if (list != nullptr && text != nullptr) zq_clean_counts(list);
    return zq::fp::restyle(list, text, zq::fp::apply_width);
}

} // extern "C"
