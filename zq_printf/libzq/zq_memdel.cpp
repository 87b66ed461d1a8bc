// SPDX-License-Identifier: MIT
// zq_memdel: frees a block and clears the pointer to it.
#include "libzq.h"

#include <cstdlib>

extern "C" void zq_memdel(void **ap) {
    if (ap == nullptr || *ap == nullptr) return;
    std::free(*ap);
    *ap = nullptr;
}
