// SPDX-License-Identifier: MIT
// Absolute value of an int; INT_MIN, which has no positive counterpart, gives
// INT_MAX.
#include "zq_conversions.h"
#include "zq_float.h"
#include "zq_printf.h"
#include "zq_steps.h"

#include <climits>

extern "C" int zq_abs(int digital) {
    if (digital == INT_MIN) return INT_MAX;
    return digital < 0 ? -digital : digital;
}
