// SPDX-License-Identifier: MIT
// zq_strclr: clears a string in place.
#include "libzq.h"

extern "C" void zq_strclr(char *s) {
    if (s == nullptr) return;
    for (; *s != '\0'; ++s)
        *s = '\0';
}
