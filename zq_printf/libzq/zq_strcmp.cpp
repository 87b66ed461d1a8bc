// zq_strcmp: 0 exactly when the strings are equal; otherwise the difference
// of the first differing characters, taken as signed bytes.
#include "libzq.h"

extern "C" int32_t zq_strcmp(const char *s1, const char *s2) {
    while (*s1 != '\0' && *s1 == *s2) {
        ++s1;
        ++s2;
    }
    return static_cast<signed char>(*s1) - static_cast<signed char>(*s2);
}
