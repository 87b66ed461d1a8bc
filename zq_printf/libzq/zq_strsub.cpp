// SPDX-License-Identifier: MIT
// zq_strsub: a new string cut from another.
#include "libzq.h"

#include <cstring>

extern "C" char *zq_strsub(const char *s, uint32_t start, uint64_t len) {
    if (s == nullptr || *s == '\0') return nullptr;
    const uint64_t size = std::strlen(s);
    // start + len > size, written so that it cannot overflow
    if (start > size || len > size - start) return nullptr;
    char *sub = zq_strnew(len);
    if (sub == nullptr) return nullptr;
    std::memcpy(sub, s + start, static_cast<size_t>(len));
    return sub;
}
