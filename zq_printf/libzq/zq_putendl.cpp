// SPDX-License-Identifier: MIT
// zq_putendl: a string and a newline to descriptor 1.
#include "libzq.h"
#include "zq_steps.h"

extern "C" void zq_putendl(const char *s) {
    if (s == nullptr) return;
    for (; *s != '\0'; ++s)
        zq_putchar(*s);
    zq_putchar('\n');
}
