// zq_strclr: overwrites every byte of a string before its terminator with
// NUL. A null string is left alone.
#include "libzq.h"

extern "C" void zq_strclr(char *s) {
    if (s == nullptr) return;
    for (; *s != '\0'; ++s)
        *s = '\0';
}
