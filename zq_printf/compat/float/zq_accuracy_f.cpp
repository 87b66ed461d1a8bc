// SPDX-License-Identifier: MIT
// The precision step on a text: exactly `accuracy` fraction digits (zeros
// added or digits cut), no point at an explicit precision of 0; texts
// without a point (inf, nan) are copied. zq_accuracy_f frees its text;
// its two halves zq_accuracy_f_help (only extends with zeros) and
// zq_accuracy_f2 (only cuts) leave theirs to the caller. All return a new string, or null when
// memory runs out.
#include "float/zq_f_field.hpp"

#include <cstdlib>
#include <cstring>

namespace {

template <class Rule> char *precision_step(t_data *list, const char *text, Rule rule) {
    if (list == nullptr || text == nullptr) return nullptr;
    zq::fp::f_field f = zq::fp::parse_text(text);
    rule(f, list);
    return zq::fp::render(f);
}

} // namespace

extern "C" {

char *zq_accuracy_f_help(t_data *list, char *text) {
    return precision_step(list, text, zq::fp::extend_fraction);
}

char *zq_accuracy_f2(t_data *list, char *text) {
    return precision_step(list, text, zq::fp::cut_fraction);
}

char *zq_accuracy_f(t_data *list, char *text) {
    if (list != nullptr) zq_clean_counts(list);
    char *result = precision_step(list, text, zq::fp::apply_precision);
    std::free(text);
    return result;
}

} // extern "C"
