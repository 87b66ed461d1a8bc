// SPDX-License-Identifier: MIT
// An independent model of %a and %A for the tests: the value's bits come
// from the C library's frexpl and exact doubling (never from its encoding),
// the digits are a string of bits cut into groups of four, and the rounding
// is done on that string. The rules it models are the library's own:
//   - a normal value prints with the leading digit 1, a subnormal one with
//     0 and its format's smallest exponent min_exp, zero as 0x0p+0;
//   - without a precision, exactly the hex digits the value needs;
//   - with one, an exact tie rounds half up when a digit after the point is
//     kept, half to even when none is; a carry out of the leading 1 gives
//     0x1.0...p(x+1);
//   - inf and nan as %f prints them (upper case for A), "0" fill after "0x".
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace zqtest {

struct HexSpec {
    bool upper = false;
    bool minus = false, plus = false, space = false, hash = false, zero = false;
    int width = 0;
    int precision = -1; // < 0: none
};

// The significand bits of |v| from its leading bit down (v finite, not
// zero), and the weight exponent of that leading bit.
inline std::string significand_bits(long double v, int &lead_exp) {
    int e = 0;
    long double f = std::frexp(std::fabs(v), &e); // [0.5, 1)
    lead_exp = e - 1;
    std::string bits;
    while (f != 0) {
        f *= 2;
        if (f >= 1) {
            bits += '1';
            f -= 1;
        } else {
            bits += '0';
        }
    }
    return bits;
}

inline std::string hex_model(long double v, int min_exp, const HexSpec &spec) {
    const char *digits = spec.upper ? "0123456789ABCDEF" : "0123456789abcdef";
    bool negative = std::signbit(v);
    std::string body;
    bool finite = std::isfinite(v);
    if (!finite) {
        body = std::isnan(v) ? (spec.upper ? "NAN" : "nan") : (spec.upper ? "INF" : "inf");
        if (std::isnan(v)) negative = false;
    } else {
        // bits[0] has the weight 2^x; the rest follow.
        std::string bits = "0";
        int x = 0;
        if (v != 0) {
            bits = significand_bits(v, x);
            if (x < min_exp) {
                bits = std::string(static_cast<size_t>(min_exp - x), '0') + bits;
                x = min_exp;
            }
        }
        std::string frac = bits.substr(1);
        while (!frac.empty() && frac.back() == '0')
            frac.pop_back();
        while (frac.size() % 4 != 0)
            frac += '0';
        size_t needed = frac.size() / 4;
        size_t p = spec.precision < 0 ? needed : static_cast<size_t>(spec.precision);
        std::string hex;
        int lead = bits[0] - '0';
        for (size_t k = 0; k < needed && k < p; ++k)
            hex += static_cast<char>(std::stoi(frac.substr(4 * k, 4), nullptr, 2));
        if (p < needed) {
            std::string rest = frac.substr(4 * p);
            bool half = rest[0] == '1';
            bool below = rest.find('1', 1) != std::string::npos;
            int last = p > 0 ? hex.back() : lead;
            if (half && (below || p > 0 || (last & 1) != 0)) {
                size_t k = hex.size();
                while (k > 0 && hex[k - 1] == 15)
                    hex[--k] = 0;
                if (k > 0)
                    ++hex[k - 1];
                else if (++lead == 2) {
                    lead = 1;
                    ++x;
                }
            }
        }
        body = digits[lead];
        if (!hex.empty() || p > needed || spec.hash) body += '.';
        for (char h : hex)
            body += digits[static_cast<int>(h)];
        if (p > needed) body += std::string(p - needed, '0');
        body += spec.upper ? 'P' : 'p';
        body += x < 0 ? '-' : '+';
        body += std::to_string(x < 0 ? -static_cast<long>(x) : static_cast<long>(x));
    }
    std::string prefix = negative ? "-" : spec.plus ? "+" : spec.space ? " " : "";
    if (finite) prefix += spec.upper ? "0X" : "0x";
    size_t size = prefix.size() + body.size();
    size_t fill = spec.width > 0 && static_cast<size_t>(spec.width) > size
                      ? static_cast<size_t>(spec.width) - size
                      : 0;
    if (spec.minus) return prefix + body + std::string(fill, ' ');
    if (spec.zero && finite) return prefix + std::string(fill, '0') + body;
    return std::string(fill, ' ') + prefix + body;
}

// The format of a spec: "%-+#012.5a", with the width and the precision
// written out.
inline std::string hex_format(const HexSpec &spec, bool is_long) {
    std::string f = "%";
    if (spec.minus) f += '-';
    if (spec.plus) f += '+';
    if (spec.space) f += ' ';
    if (spec.hash) f += '#';
    if (spec.zero) f += '0';
    if (spec.width > 0) f += std::to_string(spec.width);
    if (spec.precision >= 0) {
        f += '.';
        f += std::to_string(spec.precision);
    }
    if (is_long) f += 'L';
    f += spec.upper ? 'A' : 'a';
    return f;
}

} // namespace zqtest
