// SPDX-License-Identifier: MIT
// zq_strmap: a new string mapped from another.
#include "libzq.h"

#include <cstring>

// Writes the mapped bytes into a zq_strnew block, whose extra zero byte already ends the string.
extern "C" char *zq_strmap(const char *s, char (*f)(char)) {
    if (s == nullptr || f == nullptr) return nullptr;
    const size_t size = std::strlen(s);
    char *mapped = zq_strnew(size);
    if (mapped == nullptr) return nullptr;
    for (size_t k = 0; k < size; ++k)
        mapped[k] = f(s[k]);
    return mapped;
}
