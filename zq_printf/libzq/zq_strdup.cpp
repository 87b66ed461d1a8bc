// SPDX-License-Identifier: MIT
// zq_strdup: a new copy of a string.
#include "libzq.h"

#include <cstdlib>
#include <cstring>

extern "C" char *zq_strdup(const char *str) {
    size_t n = std::strlen(str) + 1;
    auto *copy = static_cast<char *>(std::malloc(n));
    if (copy != nullptr) std::memcpy(copy, str, n);
    return copy;
}
