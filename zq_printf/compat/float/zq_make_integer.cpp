// SPDX-License-Identifier: MIT
// One significand bit at a time, on 1100-digit arrays: make_integer adds the
// bit's power of two to an integer part, make_fractional its exact fraction
// 2^ef_order to a fractional part. Both count `ef_order` down by one, as the
// bit-by-bit expansion does, and use the engine's tables (engine/limbs) for the
// power, so a bit costs a table product, not a chain of doublings and a long
// division.
//
// make_integer leaves x to its caller; make_fractional releases x itself,
// on every path. Null results: a null argument, a bit index outside 0..63,
// memory running out, or a bit that is not of the kind asked for (a negative
// `ef_order` for make_integer, one of 0 or more for make_fractional) or whose
// power has more than 1100 integer digits. A fraction past 10^-1100 adds
// nothing: its digits lie beyond the array.
#include "float/zq_fp.hpp"

#include "arith/zq_digit_array.hpp"
#include "engine/limbs.hpp"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kLastVisible = 3656; // 2^-3656 < 10^-1100: all digits past the array

bool valid_bit(f_floats **record, int i) {
    return record != nullptr && *record != nullptr && i >= 0 && i < 64;
}

// The first ZQ_DIGITS fraction digits of 2^-k (the digits of 5^k, k wide).
void fraction_of_pow2(uint32_t k, int *out) {
    using namespace zq::arith;
    using namespace zq::engine;
    if (k > kLastVisible) return; // out stays zero
    uint32_t limbs[pow5_room(kLastVisible)];
    char text[kLastVisible];
    size_t n = u128_times_pow5(0, 1, k, limbs);
    limbs_to_fixed(limbs, n, text, k);
    size_t shown = k < static_cast<uint32_t>(kDigits) ? k : static_cast<size_t>(kDigits);
    chars_to_digits(text, shown, out);
}

} // namespace

extern "C" {

int *make_integer(f_floats **record, int *x, int i) {
    if (!valid_bit(record, i) || x == nullptr) return nullptr;
    f_floats *r = *record;
    int *result = nullptr;
    if (r->mantissa[i] == 0) {
        result = zq_make_zero_str(zq::arith::kDigits);
        if (result != nullptr) std::memcpy(result, x, sizeof(int) * zq::arith::kDigits);
    } else {
        int *term = zq_exp_long_arithmetic(r->ef_order);
        if (term != nullptr) result = zq_addition_long_arithmetic(x, term, zq::arith::kDigits);
        std::free(term);
    }
    --r->ef_order;
    return result;
}

int *make_fractional(f_floats **record, int *x, int i) {
    if (!valid_bit(record, i) || x == nullptr) {
        std::free(x);
        return nullptr;
    }
    f_floats *r = *record;
    int *result = nullptr;
    if (r->mantissa[i] == 0 || r->ef_order < 0) {
        int *term = zq_make_zero_str(zq::arith::kDigits);
        if (term != nullptr) {
            if (r->mantissa[i] != 0)
                fraction_of_pow2(static_cast<uint32_t>(zq_abs(r->ef_order)), term);
            result = zq_addition_long_arithmetic(x, term, zq::arith::kDigits);
        }
        std::free(term);
    }
    std::free(x);
    --r->ef_order;
    return result;
}

} // extern "C"
