// SPDX-License-Identifier: MIT
// zq_strndup: a new copy of at most n characters of a string.
#include "libzq.h"

#include <cstdlib>
#include <cstring>

extern "C" char *zq_strndup(const char *s, uint64_t n) {
    uint64_t len = 0;
    while (len < n && s[len] != '\0')
        ++len;
    auto *copy = static_cast<char *>(std::malloc(static_cast<size_t>(len) + 1));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, s, static_cast<size_t>(len));
    copy[len] = '\0';
    return copy;
}
