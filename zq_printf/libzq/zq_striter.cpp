// SPDX-License-Identifier: MIT
// zq_striter: calls a function on every character of a string.
#include "libzq.h"

extern "C" void zq_striter(char *s, void (*f)(char *)) {
    if (s == nullptr || f == nullptr) return;
    for (; *s != '\0'; ++s)
        f(s);
}
