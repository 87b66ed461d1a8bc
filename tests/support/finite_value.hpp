// SPDX-License-Identifier: MIT
// A finite decoded value built from its significand's two words and the
// binary exponent of its lowest bit, for the tests of the float engine's
// digit roads.
#pragma once

#include "engine/float_value.hpp"

#include <cstdint>

namespace zqtest {

inline zq::engine::fvalue make_value(uint64_t hi, uint64_t lo, int32_t exp2) {
    zq::engine::fvalue v;
    v.hi = hi;
    v.lo = lo;
    v.exp2 = exp2;
    v.kind = zq::engine::fkind::finite;
    return v;
}

} // namespace zqtest
