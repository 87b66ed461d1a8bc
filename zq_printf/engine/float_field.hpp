// SPDX-License-Identifier: MIT
// The field of a float conversion, shared by its styles (f, e, g, a):
//
//     [spaces][sign][zeros]digits[.fraction][zeros][exponent][spaces]
//
// "+" and " " sign every value without "-" (nan and inf included); "0"
// fills with zeros after the sign (spaces for inf and nan); nan prints
// without a sign; the upper-case conversions print INF and NAN.
#pragma once

#include "engine/convert.hpp"

#include <string_view>

namespace zq::engine {

// Whether the conversion prints in upper case (E, G, A; F stays f's alias).
constexpr bool float_upper(const directive &d) {
    return d.conv == 'E' || d.conv == 'G' || d.conv == 'A';
}

// nan or inf: never zero fill, and nan has no "-".
inline void put_special(sink &s, const directive &d, const fvalue &v) {
    char sign = v.negative && v.kind != fkind::nan ? '-' : sign_char(d, false);
    bool upper = float_upper(d);
    std::string_view body =
        v.kind == fkind::nan ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
    field f{sign_text(sign)};
    write_to_width<road::any>(s, d.width, pad_for(d.just, false), f, text_body{body});
}

// The field around a number's digits: the sign, the digits (with the point
// and the fraction digits shown), `frac_zeros` zeros, the exponent and the
// fill.
template <class Body>
void put_number(sink &s, const directive &d, bool negative, const Body &body, uint64_t frac_zeros,
                std::string_view exponent = {}) {
    field f{sign_text(sign_char(d, negative)), 0, frac_zeros, exponent};
    write_to_width<road::any>(s, d.width, pad_for(d.just, true), f, body);
}

} // namespace zq::engine
