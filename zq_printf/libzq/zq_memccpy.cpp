// zq_memccpy: copies at most n bytes from src to dst, stopping after the
// first byte equal to c (both as unsigned bytes). Returns the address in dst
// just past that byte, or null when n bytes went by without it.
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
