// SPDX-License-Identifier: MIT
// The breakdown of 80 bits into the record: sign, exponent bits and their
// weights, significand bits; zero and infinity get their texts here, every
// other number its exact text from my_number. The text is also stored in the
// record's `stroka`; the record's user releases it.
//
// The exponent field 0 (extended subnormals and pseudo-denormals) has the
// weight exponent 1 - 16383, as for the smallest normal exponent: those
// values are their significand times 2^-16445. Bits the x87 unit does not
// take as a number (NaNs, unnormals, pseudo-infinities) print "nan", as
// they do through the conversions: the engine classifies them.
#include "float/zq_fp.hpp"

#include <climits>
#include <cstdlib>
#include <cstring>

using zq::fp::kMantissaBits;
using zq::fp::kTextSize;

namespace {
constexpr int kOrderBits = 15;

char *fixed_text(const char *s) {
    char *text = zq_make_zero_char(kTextSize);
    if (text != nullptr) std::memcpy(text, s, std::strlen(s));
    return text;
}
} // namespace

extern "C" {

char *zq_make_zero_char(size_t size) {
    if (size == 0) return nullptr;
    return static_cast<char *>(std::calloc(size, 1));
}

int power_of_two(int power) {
    if (power < 0) return 0;
    if (power > 30) return INT_MAX;
    int v = 1;
    for (int k = 0; k < power; ++k)
        v *= 2;
    return v;
}

int check_inf_order(f_floats **record) {
    if (record == nullptr || *record == nullptr) return 0;
    for (int bit : (*record)->order)
        if (bit != 1) return 0;
    return 1;
}

void make_order(f_floats **record) {
    if (record == nullptr || *record == nullptr) return;
    f_floats *r = *record;
    int sum = 0;
    for (int k = 0; k < kOrderBits; ++k) {
        r->order[k] = (r->order[k] != 0) * power_of_two(kOrderBits - 1 - k);
        sum += r->order[k];
    }
    r->ef_order = sum == 0 ? zq::fp::kSubnormalExp : sum - zq::fp::kBias;
}

int check_zero(f_floats **record) {
    if (record == nullptr || *record == nullptr) return 0;
    for (int bit : (*record)->order)
        if (bit != 0) return 1;
    for (int bit : (*record)->mantissa)
        if (bit != 0) return 1;
    return 0;
}

char *make_inf(f_floats **record) {
    if (record == nullptr || *record == nullptr) return nullptr;
    (*record)->stroka = fixed_text("inf");
    return (*record)->stroka;
}

char *number_breakdown(const char *number_of_bits, f_floats **record) {
    if (number_of_bits == nullptr || record == nullptr || *record == nullptr) return nullptr;
    f_floats *r = *record;
    r->sign = number_of_bits[0] != 0;
    for (int k = 0; k < kOrderBits; ++k)
        r->order[k] = number_of_bits[1 + k] != 0;
    for (int k = 0; k < kMantissaBits; ++k)
        r->mantissa[k] = number_of_bits[1 + kOrderBits + k] != 0;
    // the engine classifies the bits, as it does for every conversion
    unsigned char bytes[10] = {};
    for (int k = 0; k < 80; ++k)
        if (number_of_bits[k] != 0) bytes[9 - k / 8] |= static_cast<unsigned char>(0x80 >> (k % 8));
    zq::engine::fkind kind = zq::engine::decode_x87(bytes).kind;
    if (kind == zq::engine::fkind::inf) return make_inf(record);
    if (kind == zq::engine::fkind::nan) { // NaNs, unnormals, pseudo-infinities
        r->stroka = fixed_text("nan");
        return r->stroka;
    }
    make_order(record);
    if (check_zero(record) == 0)
        r->stroka = fixed_text("0.0");
    else
        r->stroka = my_number(record);
    return r->stroka;
}

} // extern "C"
