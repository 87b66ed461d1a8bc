// SPDX-License-Identifier: MIT
// The long double path: the argument fetch for %Lf and the engine's entry for
// an 80-bit extended value, which needs no widening. Every value prints
// exactly, the largest with its 4933 integer digits and the smallest
// subnormals with their 16445 fraction digits. Encodings the x87 unit does
// not accept as numbers print "nan". Results are new strings the caller
// frees; null when memory runs out.
#include "float/zq_fp.hpp"

#include "engine/args.hpp"

#include <cfloat>
#include <cstdlib>
#include <cstring>

extern "C" {

char *zq_lf(t_data *list, va_list *arg) {
    long double value = zq::engine::fetch(zq::engine::arg_kind::ldbl, arg).ld;
    return zq_lf_floats(list->accuracy, value);
}

char *zq_lf_floats(long long accuracy, long double value) {
    if (zq::engine::decode_long_double(value).kind == zq::engine::fkind::nan)
        return zq_strdup("nan");
    auto *record = static_cast<f_floats *>(std::calloc(1, sizeof(f_floats)));
    if (record == nullptr) return nullptr;
    record->accuracy = accuracy;
    char *text = write_lf_number(value, &record);
    return zq::fp::finish_entry(record, text);
}

char *write_lf_number(long double value, f_floats **record) {
    unsigned char bytes[10];
#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
    std::memcpy(bytes, &value, sizeof bytes); // the format itself
#else
    // exact for a value whose significand has at most 64 bits
    zq::fp::encode_x87(zq::engine::decode_long_double(value), bytes);
#endif
    return write_lf_number_in_binary(10, bytes, record);
}

char *write_lf_number_in_binary(size_t step, const void *my_value, f_floats **record) {
    return write_number_in_binary(step, my_value, record);
}

} // extern "C"
