// SPDX-License-Identifier: MIT
// zq_strcpy: copies a string in place.
#include "libzq.h"

extern "C" char *zq_strcpy(char *str1, const char *str2) {
    int32_t k = 0;
    for (; str2[k] != '\0'; ++k)
        str1[k] = str2[k];
    str1[k] = '\0';
    return str1;
}
