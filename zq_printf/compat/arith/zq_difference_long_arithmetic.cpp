// SPDX-License-Identifier: MIT
// x - y for whole numbers of ZQ_DIGITS elements with x >= y. The borrows are
// taken from the minuend itself, so x no longer holds its value afterwards;
// y is only read. The new difference belongs to the caller. Null for a null
// operand or when memory runs out.
#include "arith/zq_digit_array.hpp"

#include <cstdint>

extern "C" int *zq_difference_long_arithmetic(int *x, const int *y) {
    using zq::arith::kDigits;
    if (x == nullptr || y == nullptr) return nullptr;
    int *result = zq_make_zero_str(kDigits);
    if (result == nullptr) return nullptr;
    int start = zq::arith::first_significant(x, kDigits);
    for (int j = kDigits - 1; j >= start; --j) {
        int64_t d = int64_t{x[j]} - y[j];
        if (d < 0 && j > 0) { // a borrow from a 0 makes it -1 and ripples on
            d += 10;
            --x[j - 1];
        }
        result[j] = static_cast<int>(d);
    }
    return result;
}
