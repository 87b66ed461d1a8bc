// SPDX-License-Identifier: MIT
// The n conversion: the count of characters produced so far in the call
// (stored, cut off by a string destination's size, or drained), stored
// through the argument as the length says, as C does. A null pointer
// stores nothing.
#include "engine/convert.hpp"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace zq::engine {
namespace {

template <class T> void store_as(void *to, int64_t count) {
    *static_cast<T *>(to) = static_cast<T>(count);
}

} // namespace

void store_count(const sink &s, const directive &d, void *to) {
    if (to == nullptr) return;
    int64_t n = s.count; // never past INT_MAX
    switch (d.len) {
    case length::hh:
        return store_as<signed char>(to, n);
    case length::h:
    case length::L: // L reads like h on the integer conversions
        return store_as<short>(to, n);
    case length::l:
        return store_as<long>(to, n);
    case length::ll:
        return store_as<long long>(to, n);
    case length::z:
        return store_as<std::make_signed_t<size_t>>(to, n);
    case length::j:
        return store_as<intmax_t>(to, n);
    case length::t:
        return store_as<ptrdiff_t>(to, n);
    case length::w8:
        return store_as<int8_t>(to, n);
    case length::w16:
        return store_as<int16_t>(to, n);
    case length::w32:
        return store_as<int32_t>(to, n);
    case length::w64:
        return store_as<int64_t>(to, n);
    case length::wf8:
        return store_as<int_fast8_t>(to, n);
    case length::wf16:
        return store_as<int_fast16_t>(to, n);
    case length::wf32:
        return store_as<int_fast32_t>(to, n);
    case length::wf64:
        return store_as<int_fast64_t>(to, n);
    case length::none:
        break;
    }
    store_as<int>(to, n);
}

} // namespace zq::engine
