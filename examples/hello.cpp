// SPDX-License-Identifier: MIT
// The same from C++: the header is plain C and needs nothing else.
#include <zq/zq_printf.h>

int main() {
    int n = zq_printf("zq from C++: %s\n", "hello");
    return n < 0 ? 1 : 0;
}
