// SPDX-License-Identifier: MIT
// The count of significant elements of a digit array: from its first nonzero
// element through the last one; 0 for zero (and for a null array).
#include "arith/zq_digit_array.hpp"

extern "C" int zq_array_length(const int *my_array) {
    if (my_array == nullptr) return 0;
    return zq::arith::kDigits - zq::arith::first_significant(my_array, zq::arith::kDigits);
}
