#include "libzq.h"

#include <cstdint>
#include <cstdlib>

// A new string of size + 1 NUL bytes; null when size + 1 does not fit.
extern "C" char *zq_strnew(uint64_t size) {
    if (size == UINT64_MAX || size >= SIZE_MAX) return nullptr;
    return static_cast<char *>(std::calloc(static_cast<size_t>(size) + 1, 1));
}
