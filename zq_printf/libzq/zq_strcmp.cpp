// SPDX-License-Identifier: MIT
// zq_strcmp: compares two strings.
#include "libzq.h"

// Stops at the first difference or shared NUL; byte 0x80 counts as -128.
extern "C" int32_t zq_strcmp(const char *s1, const char *s2) {
    while (*s1 != '\0' && *s1 == *s2) {
        ++s1;
        ++s2;
    }
    return static_cast<signed char>(*s1) - static_cast<signed char>(*s2);
}
