// SPDX-License-Identifier: MIT
// The "#" step on a text: a point after a value without one (precision 0),
// never after inf or nan. Frees its text; returns a new one, or null when
// memory runs out.
#include "float/zq_f_field.hpp"

#include <cstring>

extern "C" char *zq_oktotorp_f(t_data *list, char *text) {
    if (list != nullptr && text != nullptr) list->len = static_cast<int64_t>(std::strlen(text));
    return zq::fp::restyle(list, text, zq::fp::apply_hash);
}
