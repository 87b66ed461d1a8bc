// SPDX-License-Identifier: MIT
// zq_strcat: appends a string in place.
#include "libzq.h"

extern "C" char *zq_strcat(char *destination, const char *append) {
    zq_strcpy(destination + zq_strlen(destination), append);
    return destination;
}
