// SPDX-License-Identifier: MIT
// The exact road on 32-bit binary words (float_decimal.hpp), which
// expand_at takes where there is no 128-bit integer type: the tests' entry
// to it on every platform, so that it is tested where it does not ship too.
// No printer of the library calls it, so it is built into the tests' object
// library alone.
#if defined(ZQ_FOREIGN_FORMATS)

#include "engine/float_binary.hpp"

namespace zq::engine {

bool expand_at_narrow(const fvalue &v, uint64_t p, uint32_t *storage, size_t cap, decimal &out) {
    return expand_at_with<uint32_t>(v, p, storage, cap, out);
}

} // namespace zq::engine

#endif
