// SPDX-License-Identifier: MIT
// zq_strequ: whether two strings are equal.
#include "libzq.h"

extern "C" int32_t zq_strequ(const char *s1, const char *s2) {
    if (s1 == nullptr || s2 == nullptr) return 0;
    return zq_strcmp(s1, s2) == 0 ? 1 : 0;
}
