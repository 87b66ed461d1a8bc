// zq_putendl: writes a string and a newline to file descriptor 1, one
// character at a time through zq_putchar. A null string writes nothing.
#include "libzq.h"
#include "zq_printf.h"

extern "C" void zq_putendl(const char *s) {
    if (s == nullptr) return;
    for (; *s != '\0'; ++s)
        zq_putchar(*s);
    zq_putchar('\n');
}
