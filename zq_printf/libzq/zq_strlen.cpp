// SPDX-License-Identifier: MIT
// zq_strlen: the length of a string.
#include "libzq.h"

extern "C" int32_t zq_strlen(const char *str) {
    int32_t n = 0;
    while (str[n] != '\0')
        ++n;
    return n;
}
