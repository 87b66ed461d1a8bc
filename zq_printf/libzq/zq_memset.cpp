// SPDX-License-Identifier: MIT
// zq_memset: fills a block with a byte.
#include "libzq.h"

#include <cstring>

extern "C" void *zq_memset(void *destination, int c, size_t n) {
    if (n > 0) std::memset(destination, static_cast<unsigned char>(c), n);
    return destination;
}
