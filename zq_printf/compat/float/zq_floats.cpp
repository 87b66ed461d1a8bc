// SPDX-License-Identifier: MIT
// The engine's entry for a double: the value's exact text, rounded at
// `accuracy`, as a new string the caller frees: "nan" for every NaN, "inf",
// "-inf", "-0.0" for negative zero, "-12.5"... A negative accuracy leaves the
// text unrounded. Null when memory runs out.
#include "float/zq_fp.hpp"

#include <cstdlib>

namespace zq::fp {

char *finish_entry(f_floats *record, char *text) {
    char *copy = text != nullptr ? zq_strdup(text) : nullptr;
    int sign = record->sign;
    std::free(text);
    std::free(record);
    if (copy == nullptr || sign == 0) return copy;
    char *signed_copy = zq_strjoin("-", copy);
    std::free(copy);
    return signed_copy;
}

} // namespace zq::fp

extern "C" char *zq_floats(long long accuracy, double value) {
    if (zq::engine::decode_double(value).kind == zq::engine::fkind::nan) return zq_strdup("nan");
    auto *record = static_cast<f_floats *>(std::calloc(1, sizeof(f_floats)));
    if (record == nullptr) return nullptr;
    record->accuracy = accuracy;
    char *text = write_number(value, &record);
    return zq::fp::finish_entry(record, text);
}
