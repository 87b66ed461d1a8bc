// zq_striter: calls f with the address of each character of s in order; f
// may change the character. Null s or f: nothing happens.
#include "libzq.h"

extern "C" void zq_striter(char *s, void (*f)(char *)) {
    if (s == nullptr || f == nullptr) return;
    for (; *s != '\0'; ++s)
        f(s);
}
