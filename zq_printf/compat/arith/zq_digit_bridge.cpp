// SPDX-License-Identifier: MIT
// Bridge from the engine's base-10^9 numbers and digit texts to digit arrays.
#include "arith/zq_digit_array.hpp"
#include "engine/limbs.hpp"

namespace zq::arith {

void chars_to_digits(const char *text, size_t width, int *out) {
    for (size_t k = 0; k < width; ++k)
        out[k] = text[k] - '0';
}

void limbs_to_digit_array(const uint32_t *a, size_t n, int *out, int count) {
    char text[kDigits];
    size_t width = static_cast<size_t>(count > kDigits ? kDigits : count);
    zq::engine::limbs_to_fixed(a, n, text, width);
    for (int k = 0; k < count - static_cast<int>(width); ++k)
        out[k] = 0;
    chars_to_digits(text, width, out + (count - static_cast<int>(width)));
}

} // namespace zq::arith
