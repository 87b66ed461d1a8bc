// SPDX-License-Identifier: MIT
// zq_strnequ: whether two strings agree in their first n positions.
#include "libzq.h"

extern "C" int32_t zq_strnequ(const char *s1, const char *s2, uint64_t n) {
    if (s1 == nullptr || s2 == nullptr) return 0;
    for (uint64_t k = 0; k < n; ++k) {
        if (s1[k] != s2[k]) return 0;
        if (s1[k] == '\0') return 1;
    }
    return 1;
}
