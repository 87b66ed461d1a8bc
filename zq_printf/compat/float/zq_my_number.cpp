// SPDX-License-Identifier: MIT
// The exact text of a finite nonzero value from its record, and the text of
// a pair of digit arrays.
//
// my_number expands the record's significand bits exactly (the engine's
// expansion), rounds at the record's `accuracy`, and returns the text
// "<integer digits>.<fraction digits>" in a new zero-filled buffer of at least
// 1100 bytes, sized to the value: every 80-bit value fits. Afterwards
// `ef_order` and `i` stand past the last set bit, as if the bits had been
// taken one by one, and `j` at the point.
#include "float/zq_fp.hpp"

#include "arith/zq_digit_array.hpp"

#include <cstdlib>
#include <cstring>

using zq::fp::kMantissaBits;
using zq::fp::kTextSize;

namespace zq::fp {

uint64_t packed_mantissa(const f_floats *record) {
    uint64_t m = 0;
    for (int bit : record->mantissa)
        m = (m << 1) | (bit != 0);
    return m;
}

} // namespace zq::fp

extern "C" {

int zq_count_mantissa(f_floats **record) {
    if (record == nullptr || *record == nullptr) return -1;
    for (int k = kMantissaBits - 1; k >= 0; --k)
        if ((*record)->mantissa[k] != 0) return k;
    return -1;
}

char *my_number(f_floats **record) {
    if (record == nullptr || *record == nullptr) return nullptr;
    f_floats *r = *record;
    uint64_t mant = zq::fp::packed_mantissa(r);
    int last = zq_count_mantissa(record);
    char *text;
    if (mant == 0) {
        text = zq_make_zero_char(kTextSize);
        if (text != nullptr) std::memcpy(text, "0.0", 3);
    } else {
        zq::engine::fvalue v;
        v.lo = mant;
        v.exp2 = r->ef_order - 63;
        v.kind = zq::engine::fkind::finite;
        size_t int_len = 0;
        text = zq::fp::exact_text(v, r->accuracy, kTextSize, &int_len);
        if (text == nullptr) return nullptr;
        r->j = static_cast<long long>(int_len);
    }
    r->ef_order -= last + 1;
    r->i = last + 1;
    return text;
}

char *zq_make_str(f_floats **record, int *integer_part, int *fractional_part) {
    using zq::arith::kDigits;
    if (record == nullptr || *record == nullptr || integer_part == nullptr ||
        fractional_part == nullptr)
        return nullptr;
    f_floats *r = *record;
    int first = zq::arith::first_significant(integer_part, kDigits);
    int last = kDigits - 1;
    while (last > 0 && fractional_part[last] == 0)
        --last;
    size_t int_len = first == kDigits ? 1 : static_cast<size_t>(kDigits - first);
    size_t size = int_len + 1 + static_cast<size_t>(last) + 1 + 1;
    char *text = zq_make_zero_char(size > kTextSize ? size : kTextSize);
    if (text == nullptr) return nullptr;
    size_t j = 0;
    if (first == kDigits) text[j++] = '0';
    for (int k = first; k < kDigits; ++k)
        text[j++] = static_cast<char>('0' + integer_part[k]);
    text[j] = '.';
    for (int k = 0; k <= last; ++k)
        text[j + 1 + k] = static_cast<char>('0' + fractional_part[k]);
    r->i = last;
    r->j = static_cast<long long>(j);
    return text;
}

void zq_free_new(int **temp1, int *result) {
    if (temp1 == nullptr) {
        std::free(result);
        return;
    }
    std::free(*temp1);
    *temp1 = result;
}

void zq_free_array(int *integer_part, int *fractional_part) {
    std::free(integer_part);
    std::free(fractional_part);
}

} // extern "C"
