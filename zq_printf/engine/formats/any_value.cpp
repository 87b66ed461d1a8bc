// SPDX-License-Identifier: MIT
// The f, e and g conversions of a decoded value of any long double format
// (convert.hpp), through the exact road with room for the widest: the
// tests' entry to every format's decoder, x87 and binary128 words alike, on
// every platform. No printer of the library needs it, so it is built into
// the tests' object library alone.
#include "engine/convert.hpp"
#include "engine/float_print.hpp"

#if defined(ZQ_FOREIGN_FORMATS)

namespace zq::engine {

void put_value(sink &s, const directive &d, const fvalue &v) {
    // room for every value of every long double format (binary128's
    // smallest subnormal is 2^-16494)
    constexpr size_t kAnyLimbs = storage_bound(-16494, 16384);
    static_assert(kAnyLimbs >= kLongDoubleLimbs && kAnyLimbs >= kDoubleLimbs);
    print_float<kAnyLimbs>(s, d, v);
}

} // namespace zq::engine

#endif
