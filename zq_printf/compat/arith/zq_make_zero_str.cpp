// SPDX-License-Identifier: MIT
// A new digit array of `size` zero elements, owned by the caller (free()).
// Null for a size of 0 or less, or when memory runs out.
#include "arith/zq_digit_array.hpp"

#include <cstdlib>

extern "C" int *zq_make_zero_str(int size) {
    if (size <= 0) return nullptr;
    return static_cast<int *>(std::calloc(static_cast<size_t>(size), sizeof(int)));
}
