// zq_strchr: the address of the first c (as a char) in s, the terminator
// included when c is 0; null when s does not hold it.
#include "libzq.h"

#include <cstring>

extern "C" char *zq_strchr(const char *s, int c) {
    return const_cast<char *>(std::strchr(s, c));
}
