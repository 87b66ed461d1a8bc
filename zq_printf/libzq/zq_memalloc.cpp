// SPDX-License-Identifier: MIT
// zq_memalloc: a new zeroed block.
#include "libzq.h"

#include <cstdint>
#include <cstdlib>

// Requests one byte when size is 0, so that a null result always means failure.
extern "C" void *zq_memalloc(uint64_t size) {
    if (size > SIZE_MAX) return nullptr;
    void *block = std::malloc(size == 0 ? 1 : static_cast<size_t>(size));
    if (block != nullptr) zq_bzero(block, static_cast<size_t>(size));
    return block;
}
