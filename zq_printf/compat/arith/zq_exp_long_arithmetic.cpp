// SPDX-License-Identifier: MIT
// 2^power as a new whole-number digit array of ZQ_DIGITS elements, built from
// the engine's table of powers of two. Null for a negative power, for a power
// whose value has more than ZQ_DIGITS digits (past 2^3654), or when memory
// runs out.
#include "arith/zq_digit_array.hpp"
#include "engine/limbs.hpp"

namespace {
constexpr int kLargestPower = 3654; // 2^3654 has 1100 digits, 2^3655 has 1101
}

extern "C" int *zq_exp_long_arithmetic(int power) {
    if (power < 0 || power > kLargestPower) return nullptr;
    int *result = zq_make_zero_str(zq::arith::kDigits);
    if (result == nullptr) return nullptr;
    uint32_t limbs[zq::engine::pow2_room(kLargestPower)];
    size_t n = zq::engine::u128_times_pow2(0, 1, static_cast<uint32_t>(power), limbs);
    zq::arith::limbs_to_digit_array(limbs, n, result, zq::arith::kDigits);
    return result;
}
