// SPDX-License-Identifier: MIT
// zq_strnew: a new string of NULs.
#include "libzq.h"

#include <cstdint>
#include <cstdlib>

extern "C" char *zq_strnew(uint64_t size) {
    if (size == UINT64_MAX || size >= SIZE_MAX) return nullptr;
    return static_cast<char *>(std::calloc(static_cast<size_t>(size) + 1, 1));
}
