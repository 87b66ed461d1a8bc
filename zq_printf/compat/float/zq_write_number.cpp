// SPDX-License-Identifier: MIT
// Decomposition of a value: its ten bytes become 80 bits, and the bits fill
// the record. A double is encoded in the 80-bit format first, exactly.
// The text returned is the record's `stroka`, owned by the record's user.
#include "float/zq_fp.hpp"

#include <cstring>

namespace {
constexpr size_t kBytes = 10;
constexpr size_t kBits = 80;
} // namespace

extern "C" {

char *write_number(double num, f_floats **record) {
    unsigned char bytes[kBytes]; // exact for every double, subnormals included
    zq::fp::encode_x87(zq::engine::decode_double(num), bytes);
    return write_number_in_binary(kBytes, bytes, record);
}

char *write_number_in_binary(size_t step, const void *my_value, f_floats **record) {
    if (step != kBytes || my_value == nullptr || record == nullptr || *record == nullptr)
        return nullptr;
    const auto *bytes = static_cast<const unsigned char *>(my_value);
    char number_of_bits[kBits];
    size_t at = 0;
    for (size_t b = step; b-- > 0;)
        for (int pos = static_cast<int>(kBits / step) - 1; pos >= 0; --pos)
            number_of_bits[at++] = static_cast<char>((bytes[b] >> pos) & 1);
    return number_breakdown(number_of_bits, record);
}

} // extern "C"
