// Rounding of 1100-digit arrays at a precision, in place: half up from
// precision 1 on, half to even at precision 0, with the carry passed from the
// fraction into the integer part. The digits behind the precision stay; the
// f conversion cuts them. The same rule (float/zq_fp.hpp) rounds the engine's
// own digits.
#include "float/zq_fp.hpp"

#include "arith/zq_digit_array.hpp"

using zq::arith::kDigits;

extern "C" {

// A carry out of the tenths digit leaves element 0 at 10 for zq_sps_dravek.
void zq_round_fract(int *fractional_part, long long j) {
    if (fractional_part == nullptr || j < 1) return;
    if (!zq::fp::rounds_up(fractional_part, kDigits, j, false, 0)) return;
    if (zq::fp::add_one(fractional_part, static_cast<size_t>(j), 0)) fractional_part[0] = 10;
}

void zq_zero_accuracy(int *integer_part, int *fractional_part) {
    if (integer_part == nullptr || fractional_part == nullptr) return;
    bool odd = (integer_part[kDigits - 1] & 1) != 0;
    if (zq::fp::rounds_up(fractional_part, kDigits, 0, odd, 0))
        zq::fp::add_one(integer_part, kDigits, 0); // a carry past 1100 digits is dropped
}

void zq_sps_dravek(int *integer_part, int *fractional_part, long long acc) {
    if (integer_part == nullptr || fractional_part == nullptr) return;
    if (acc == 0) zq_zero_accuracy(integer_part, fractional_part);
    if (acc >= 1) zq_round_fract(fractional_part, acc);
    if (fractional_part[0] == 10) {
        fractional_part[0] = 0;
        zq::fp::add_one(integer_part, kDigits, 0);
    }
}

} // extern "C"
