// SPDX-License-Identifier: MIT
// Small digit arrays as machine integers. Exact up to INT_MAX; past it the
// results saturate at INT_MAX instead of overflowing.
#include "arith/zq_digit_array.hpp"

#include <climits>
#include <cstdint>

extern "C" {

int my_shift_one(int len) {
    if (len < 0) return 0; // the integer part of 10^len
    if (len > 9) return INT_MAX;
    int v = 1;
    for (int k = 0; k < len; ++k)
        v *= 10;
    return v;
}

int zq_make_number(const int *my_array) {
    if (my_array == nullptr) return 0;
    using zq::arith::kDigits;
    int64_t total = 0;
    for (int k = zq::arith::first_significant(my_array, kDigits); k < kDigits; ++k) {
        total = total * 10 + my_array[k];
        if (total > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(total < 0 ? 0 : total);
}

} // extern "C"
