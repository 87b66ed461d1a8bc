// SPDX-License-Identifier: MIT
// Internal helpers shared by the digit-array operations (one decimal digit
// per int, ZQ_DIGITS elements): the scan for the first significant element
// and the bridge from the engine's base-10^9 numbers to digit arrays.
#pragma once

#include "zq_conversions.h"
#include "zq_float.h"
#include "zq_printf.h"
#include "zq_steps.h"

#include <cstddef>
#include <cstdint>

namespace zq::arith {

inline constexpr int kDigits = ZQ_DIGITS;

// Index of the first nonzero element of a[0, count), or count when none is.
inline int first_significant(const int *a, int count) {
    int i = 0;
    while (i < count && a[i] == 0)
        ++i;
    return i;
}

// Stores the lowest `count` decimal digits of the base-10^9 number (a, n)
// right-aligned into out[0, count).
void limbs_to_digit_array(const uint32_t *a, size_t n, int *out, int count);

// Stores the `width` characters '0'..'9' of text as digits at out[0, width).
void chars_to_digits(const char *text, size_t width, int *out);

} // namespace zq::arith
