// SPDX-License-Identifier: MIT
// The tests' entries to the engine, which no printer of the library calls,
// built into the tests' object library alone, on every platform:
//   - the f, e and g conversions of a decoded value of any long double
//     format (convert.hpp), through the exact road with room for the
//     widest, for every format's decoder, x87 and binary128 words alike;
//   - the f, e, g, a and A conversions of an IBM double-double given as its
//     two doubles (convert.hpp, float_hex.hpp), where a printer takes the
//     pair only as a long double.
#include "engine/convert.hpp"
#include "engine/float_hex.hpp"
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

void put_double_double(sink &s, const directive &d, double hi, double lo) {
    print_pair(s, d, decode_double_double(hi, lo));
}

void put_hex_double_double(sink &s, const directive &d, double hi, double lo) {
    print_hex_pair(s, d, decode_double_double(hi, lo));
}

} // namespace zq::engine

#endif
