// SPDX-License-Identifier: MIT
// zq_isspace: the C locale's white space.
#include "libzq.h"

extern "C" int32_t zq_isspace(int32_t c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
