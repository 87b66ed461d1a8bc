// zq_memset: stores the low byte of c into the first n bytes of destination
// and returns destination.
#include "libzq.h"

#include <cstring>

extern "C" void *zq_memset(void *destination, int c, size_t n) {
    if (n > 0) std::memset(destination, static_cast<unsigned char>(c), n);
    return destination;
}
