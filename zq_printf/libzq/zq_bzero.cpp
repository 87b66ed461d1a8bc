// SPDX-License-Identifier: MIT
// zq_bzero: zeroes a block.
#include "libzq.h"

#include <cstring>

extern "C" void zq_bzero(void *block, size_t count) {
    if (count > 0) std::memset(block, 0, count);
}
