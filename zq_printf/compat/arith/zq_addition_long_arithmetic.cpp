// SPDX-License-Identifier: MIT
// x + y over `accuracy` elements, digit by digit from the last element toward
// the first, in either reading (whole numbers or fractions). A carry out of
// element 0 is dropped. The operands are only read (x and y may be the same
// array); the new sum belongs to the caller. Null for a null operand, an
// accuracy of 0 or less, or when memory runs out.
#include "arith/zq_digit_array.hpp"

#include <cstdint>

extern "C" int *zq_addition_long_arithmetic(const int *x, const int *y, int accuracy) {
    if (x == nullptr || y == nullptr) return nullptr;
    int *result = zq_make_zero_str(accuracy);
    if (result == nullptr) return nullptr;
    int64_t carry = 0;
    for (int i = accuracy - 1; i >= 0; --i) {
        int64_t sum = int64_t{x[i]} + y[i] + carry;
        result[i] = static_cast<int>(sum % 10);
        carry = sum / 10;
    }
    return result;
}
