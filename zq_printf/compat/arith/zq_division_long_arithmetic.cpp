// SPDX-License-Identifier: MIT
// Long division for the reciprocal 1 / y, and its helpers.
//
// The quotient is a new fraction array of `accuracy` elements: element j is
// the digit of 10^-(j + 1). The divisor is a whole array of ZQ_DIGITS
// elements whatever `accuracy` is. It is exact when the expansion of 1 / y ends
// within `accuracy` digits and cut off (not rounded) after them otherwise.
// One remainder of d + 1 digits (d the divisor's length) is kept and reduced
// in place, so a digit costs at most nine subtractions over d digits and the
// division stops as soon as the remainder is zero.
//
// The dividend is the number one by contract; the operation does not read x
// (the caller still owns and frees it). y is only read. A divisor of zero or
// one has no fraction for its reciprocal: the result is all zeros. Null for a
// null operand, an accuracy of 0 or less, or when memory runs out.
#include "arith/zq_digit_array.hpp"

#include <cstdlib>
#include <cstring>

namespace {

// r (d + 1 digits, right-aligned) >= y (d digits)?
bool at_least(const int *r, const int *y, int d) {
    if (r[0] != 0) return true;
    for (int k = 0; k < d; ++k)
        if (r[k + 1] != y[k]) return r[k + 1] > y[k];
    return true;
}

void subtract(int *r, const int *y, int d) {
    int borrow = 0;
    for (int k = d; k >= 0; --k) {
        int v = r[k] - (k > 0 ? y[k - 1] : 0) - borrow;
        borrow = v < 0;
        r[k] = v + (borrow ? 10 : 0);
    }
}

} // namespace

extern "C" {

int numb_of_zeroes(const int *divider) {
    if (divider == nullptr) return zq::arith::kDigits;
    return zq::arith::first_significant(divider, zq::arith::kDigits);
}

int comparasion(const int *x, const int *y, int accuracy) {
    if (x == nullptr || y == nullptr) return 0;
    int i = 0;
    while (i < accuracy && x[i] == y[i])
        ++i;
    if (i >= accuracy) return 1;
    return x[i] > y[i] ? 1 : 0;
}

int *mult_on_ten(int *values, int start, int count) {
    if (values == nullptr) return values;
    if (start < 1) start = 1; // a digit in element 0 has no place to go
    for (int k = start; k < count; ++k) {
        values[k - 1] = values[k];
        values[k] = 0;
    }
    return values;
}

int check_end(const int *values, int count) {
    if (values == nullptr) return count;
    return zq::arith::first_significant(values, count);
}

int *zq_division_long_arithmetic(int *x, const int *y, int accuracy) {
    if (x == nullptr || y == nullptr) return nullptr;
    int *result = zq_make_zero_str(accuracy);
    if (result == nullptr) return nullptr;
    // y is a whole digit array whatever the quotient's length: its digits
    // are counted over all ZQ_DIGITS elements, never over `accuracy`
    int z = zq::arith::first_significant(y, zq::arith::kDigits);
    int d = zq::arith::kDigits - z;
    if (d <= 0 || (d == 1 && y[zq::arith::kDigits - 1] == 1)) return result;
    const int *divisor = y + z;

    auto *r = static_cast<int *>(std::calloc(static_cast<size_t>(d) + 1, sizeof(int)));
    if (r == nullptr) {
        std::free(result);
        return nullptr;
    }
    // 10^(d-1) <= y < 10^d: the digits in front of place d - 1 are 0, and the
    // remainder at the start of place d - 2 is 10^(d-2) (1 when d is 1).
    int first = d >= 2 ? d - 2 : 0;
    r[d - first] = 1;
    for (int i = first; i < accuracy; ++i) {
        std::memmove(r, r + 1, sizeof(int) * static_cast<size_t>(d)); // r *= 10
        r[d] = 0;
        int q = 0;
        while (at_least(r, divisor, d)) {
            subtract(r, divisor, d);
            ++q;
        }
        result[i] = q;
        if (zq::arith::first_significant(r, d + 1) == d + 1) break; // exact
    }
    std::free(r);
    return result;
}

} // extern "C"
