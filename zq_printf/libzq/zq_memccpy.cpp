// SPDX-License-Identifier: MIT
// zq_memccpy: copies bytes up to a stop byte.
#include "libzq.h"

extern "C" void *zq_memccpy(void *dst, const void *src, int32_t c, uint64_t n) {
    auto *to = static_cast<unsigned char *>(dst);
    const auto *from = static_cast<const unsigned char *>(src);
    const auto stop = static_cast<unsigned char>(c);
    for (uint64_t k = 0; k < n; ++k) {
        to[k] = from[k];
        if (from[k] == stop) return to + k + 1;
    }
    return nullptr;
}
