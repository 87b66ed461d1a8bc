// SPDX-License-Identifier: MIT
// zq_strchr: finds a character in a string.
#include "libzq.h"

#include <cstring>

extern "C" char *zq_strchr(const char *s, int c) {
    return const_cast<char *>(std::strchr(s, c));
}
