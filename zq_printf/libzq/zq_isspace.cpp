// zq_isspace: 1 for the six white-space characters of the C locale, else 0.
// Any int is accepted; nothing outside 9-13 and 32 is white space.
#include "libzq.h"

extern "C" int32_t zq_isspace(int32_t c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
