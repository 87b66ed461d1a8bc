// SPDX-License-Identifier: MIT
// The exact road of the f, e and g conversions for one decoded value, with
// its limbs on the printer's own frame (float_print.cpp): shared with the
// units of single long double formats (engine/formats/), which print their
// values through it with storage sized for their own format.
#pragma once

#include "engine/debug.hpp"
#include "engine/directive.hpp"
#include "engine/float_decimal.hpp"
#include "engine/float_field.hpp"
#include "engine/float_styles.hpp"
#include "engine/float_value.hpp"
#include "engine/sink.hpp"

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace zq::engine {

// Every value of each format fits these: about 400 bytes for a double and
// 5 KiB for an x87 long double (5^16445 has 11495 digits).
inline constexpr size_t kDoubleLimbs = storage_bound(kDblMinExp2, kDblMaxBits);
inline constexpr size_t kLongDoubleLimbs = storage_bound(kLdMinExp2, kLdMaxBits);

// A finite value (or zero) in limbs; one copy for every print_float.
[[gnu::noinline]] inline void put_decimal(sink &s, const directive &d, bool negative,
                                          const decimal &x, uint64_t p) {
    decimal_body body{&x, p > 0 || d.hash, p < x.digits ? p : x.digits};
    put_number(s, d, negative, body, p - body.shown);
}

// The precision of f: 6 unless the directive gives one.
inline uint64_t f_precision(const directive &d) {
    return d.has_precision ? static_cast<uint64_t>(d.precision) : 6;
}

// Prints v with Limbs of storage on this frame; kept out of line so that
// only an f conversion pays for the frame, and only its own format's size.
template <size_t Limbs>
[[gnu::noinline]] void print_float(sink &s, const directive &d, const fvalue &v) {
    if (v.kind == fkind::nan || v.kind == fkind::inf) return put_special(s, d, v);
    uint64_t p = f_precision(d);
    uint32_t storage[Limbs];
    decimal x;
    bool fixed = is_fixed_style(d);
    if (!fixed && put_exponent_large(s, d, v, storage, Limbs)) return;
    if (v.kind == fkind::zero) {
        x.ip = storage;
    } else if (fixed ? !expand_at(v, p, storage, Limbs, x)
                     : !expand_for_exponent_style(d, v, storage, Limbs, x)) {
        ZQ_DEBUG_ASSERT(false); // the bound covers every value of the format
        fail(s, EOVERFLOW);
        return;
    }
    if (!fixed) return put_exponent_style(s, d, v.negative, x);
    put_decimal(s, d, v.negative, x, p);
}

} // namespace zq::engine
