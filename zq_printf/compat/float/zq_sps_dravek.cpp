// SPDX-License-Identifier: MIT
// Rounding of 1100-digit arrays at a precision, in place, by the engine's
// rule (half up from precision 1 on, half to even at precision 0), with the
// carry passed from the fraction into the integer part. The digits behind
// the precision stay; the f conversion cuts them.
#include "float/zq_fp.hpp"

#include "arith/zq_digit_array.hpp"
#include "engine/digits.hpp"

#include <iterator>

using zq::arith::kDigits;

namespace {

// Adds one unit at the last of digits[0, len); true when the carry leaves the
// first digit (which is then zero).
bool increment(int *digits, size_t len) {
    return zq::engine::add_one(std::make_reverse_iterator(digits + len),
                               std::make_reverse_iterator(digits), 0, 9);
}

// Whether the fraction goes up at precision p.
bool fraction_rounds_up(const int *frac, long long p, bool units_odd) {
    if (p < 0 || p >= kDigits) return false;
    bool rest = false;
    for (int k = static_cast<int>(p) + 1; k < kDigits && !rest; ++k)
        rest = frac[k] != 0;
    return zq::engine::rounds_up(static_cast<unsigned>(frac[p]), rest, units_odd,
                                 static_cast<uint64_t>(p));
}

} // namespace

extern "C" {

// A carry out of the tenths digit leaves element 0 at 10 for zq_sps_dravek.
void zq_round_fract(int *fractional_part, long long j) {
    if (fractional_part == nullptr || j < 1) return;
    if (!fraction_rounds_up(fractional_part, j, false)) return;
    if (increment(fractional_part, static_cast<size_t>(j))) fractional_part[0] = 10;
}

void zq_zero_accuracy(int *integer_part, int *fractional_part) {
    if (integer_part == nullptr || fractional_part == nullptr) return;
    bool odd = (integer_part[kDigits - 1] & 1) != 0;
    if (fraction_rounds_up(fractional_part, 0, odd))
        increment(integer_part, kDigits); // a carry past 1100 digits is dropped
}

void zq_sps_dravek(int *integer_part, int *fractional_part, long long acc) {
    if (integer_part == nullptr || fractional_part == nullptr) return;
    if (acc == 0) zq_zero_accuracy(integer_part, fractional_part);
    if (acc >= 1) zq_round_fract(fractional_part, acc);
    if (fractional_part[0] == 10) {
        fractional_part[0] = 0;
        increment(integer_part, kDigits);
    }
}

} // extern "C"
