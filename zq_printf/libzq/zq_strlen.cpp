// zq_strlen: the number of bytes before the terminator of a string shorter
// than INT32_MAX bytes (the conversions never build longer ones).
#include "libzq.h"

extern "C" int32_t zq_strlen(const char *str) {
    int32_t n = 0;
    while (str[n] != '\0')
        ++n;
    return n;
}
