// SPDX-License-Identifier: MIT
// An independent model of zq_printf's %f and %Lf: the C library's exact
// digits, rounded by zq's rule (half up at precision 1 and more, half to
// even at precision 0), then shaped by its sign, "#", "0", "-" and width
// rules. Used by the differential test and the float fuzz target.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace zqtest {

// Fraction digits of the exact expansion of a finite value: minus the
// binary exponent of its lowest set bit, or 0.
inline int exact_fraction_digits(long double v) {
    if (v == 0 || !std::isfinite(v)) return 0;
#if LDBL_MANT_DIG == 106
    // IBM double-double: the exact sum of two doubles, each taken alone
    double parts[2];
    static_assert(sizeof parts == sizeof v);
    std::memcpy(parts, &v, sizeof parts);
    if (parts[1] != 0)
        return std::max(exact_fraction_digits(parts[0]), exact_fraction_digits(parts[1]));
#endif
    int e = 0;
    long double f = std::frexp(std::fabs(v), &e); // |v| = f * 2^e, f in [0.5, 1)
    // f * 2^LDBL_MANT_DIG is an integer; count its trailing zero bits 32 at
    // a time (fmod is exact)
    long double m = std::ldexp(f, LDBL_MANT_DIG);
    int tz = 0;
    for (;;) {
        auto low = static_cast<uint32_t>(std::fmod(m, 4294967296.0L));
        if (low != 0) {
            tz += __builtin_ctz(low);
            break;
        }
        m = std::ldexp(m, -32);
        tz += 32;
    }
    int e2 = e - LDBL_MANT_DIG + tz;
    return e2 < 0 ? -e2 : 0;
}

// The exact text "-123.456" of v from the C library.
inline std::string exact_text(long double v, bool is_long) {
    int k = exact_fraction_digits(v);
    std::vector<char> buf(static_cast<size_t>(k) + 5000);
    int n = is_long ? std::snprintf(buf.data(), buf.size(), "%.*Lf", k, v)
                    : std::snprintf(buf.data(), buf.size(), "%.*f", k, static_cast<double>(v));
    return std::string(buf.data(), static_cast<size_t>(n));
}

// zq_printf's rounding and field rules, written independently.
inline std::string reference(const std::string &exact, int p, const std::string &flags, int width) {
    bool neg = exact[0] == '-';
    std::string digits = neg ? exact.substr(1) : exact;
    size_t dot = digits.find('.');
    std::string whole = dot == std::string::npos ? digits : digits.substr(0, dot);
    std::string frac = dot == std::string::npos ? "" : digits.substr(dot + 1);
    if (frac.size() < static_cast<size_t>(p) + 1) frac.resize(static_cast<size_t>(p) + 1, '0');
    bool up;
    if (p >= 1) {
        up = frac[p] >= '5';
    } else {
        bool above = frac.find_first_not_of('0', 1) != std::string::npos;
        up = frac[0] > '5' || (frac[0] == '5' && (above || (whole.back() - '0') % 2 == 1));
    }
    std::string kept = whole + frac.substr(0, static_cast<size_t>(p));
    if (up) {
        size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9')
            kept[--i] = '0';
        if (i == 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[i - 1];
    }
    std::string body = kept.substr(0, kept.size() - static_cast<size_t>(p));
    if (p > 0 || flags.find('#') != std::string::npos) body += '.';
    body += kept.substr(kept.size() - static_cast<size_t>(p));
    std::string sign = neg                                    ? "-"
                       : flags.find('+') != std::string::npos ? "+"
                       : flags.find(' ') != std::string::npos ? " "
                                                              : "";
    size_t len = sign.size() + body.size();
    if (static_cast<size_t>(width) <= len) return sign + body;
    std::string fill(static_cast<size_t>(width) - len, ' ');
    if (flags.find('-') != std::string::npos) return sign + body + fill;
    if (flags.find('0') != std::string::npos) return sign + std::string(fill.size(), '0') + body;
    return fill + sign + body;
}

} // namespace zqtest
