// SPDX-License-Identifier: MIT
// An independent model of zq_printf's %e, %E, %g and %G: the exact decimal
// text of a value (from the C library, float_reference.hpp) is turned into
// its significant digits and the exponent of the first, rounded by zq's one
// rule at the last digit the printed style keeps (an exact tie rounds half
// up when the style keeps a digit after the point, else to an even last
// digit), laid out as C says for each style and shaped by the sign, "#",
// "0", "-" and width rules. It also says whether an exact tie decided the
// rounding, where the C library (glibc) rounds half to even in every style.
#pragma once

#include <cstdint>
#include <string>

namespace zqtest {

// |value| = 0.d1 d2 d3 ... * 10^(exp + 1): digits from the most significant
// one ("0" for zero, exp 0).
struct SignificantDigits {
    std::string digits;
    int64_t exp = 0;
    bool negative = false;
};

// From an exact text "-123.456" (no exponent).
inline SignificantDigits significant_digits(const std::string &exact) {
    SignificantDigits s;
    std::string t = exact;
    s.negative = !t.empty() && t[0] == '-';
    if (s.negative) t.erase(0, 1);
    size_t dot = t.find('.');
    std::string whole = dot == std::string::npos ? t : t.substr(0, dot);
    std::string frac = dot == std::string::npos ? "" : t.substr(dot + 1);
    std::string all = whole + frac;
    size_t first = all.find_first_not_of('0');
    if (first == std::string::npos) { // (assign: GCC 12 warns wrongly about = "0")
        s.digits.assign(1, '0');
        return s;
    }
    s.digits = all.substr(first);
    s.exp = static_cast<int64_t>(whole.size()) - 1 - static_cast<int64_t>(first);
    return s;
}

struct Rounded {
    std::string digits; // exactly n
    int64_t exp = 0;
    bool tie = false;     // the dropped digits were exactly half a unit
    bool carried = false; // the exponent grew (9.96 -> 10.0)
};

// Keeps n >= 1 significant digits.
inline Rounded round_significant(const SignificantDigits &s, size_t n, bool keeps_after_point) {
    Rounded r;
    std::string d = s.digits;
    if (d.size() < n + 1) d.resize(n + 1, '0');
    r.exp = s.exp;
    r.digits = d.substr(0, n);
    if (s.digits == "0") return r;
    char first = d[n];
    bool rest = d.find_first_not_of('0', n + 1) != std::string::npos;
    r.tie = first == '5' && !rest;
    bool up = first > '5' ||
              (first == '5' && (rest || keeps_after_point || (r.digits.back() - '0') % 2 == 1));
    if (!up) return r;
    size_t i = n;
    while (i > 0 && r.digits[i - 1] == '9')
        r.digits[--i] = '0';
    if (i == 0) {
        r.digits.assign(n, '0');
        r.digits[0] = '1';
        ++r.exp;
        r.carried = true;
    } else {
        ++r.digits[i - 1];
    }
    return r;
}

inline std::string exponent_suffix(int64_t x, bool upper) {
    std::string digits = std::to_string(x < 0 ? -x : x);
    std::string e(1, upper ? 'E' : 'e');
    e.push_back(x < 0 ? '-' : '+');
    if (digits.size() < 2) e.push_back('0');
    e.append(digits);
    return e;
}

struct ExpResult {
    std::string text;
    bool tie = false;     // an exact tie decided the rounding
    bool carried = false; // the rounding moved the exponent
};

inline bool has_flag(const std::string &flags, char c) {
    return flags.find(c) != std::string::npos;
}

// The sign, the zero fill and the width around a body.
inline std::string shape(bool negative, bool finite, const std::string &body,
                         const std::string &flags, int width) {
    std::string sign = negative               ? "-"
                       : has_flag(flags, '+') ? "+"
                       : has_flag(flags, ' ') ? " "
                                              : "";
    size_t len = sign.size() + body.size();
    if (width <= 0 || static_cast<size_t>(width) <= len) return sign + body;
    std::string fill(static_cast<size_t>(width) - len, ' ');
    if (has_flag(flags, '-')) return sign + body + fill;
    if (has_flag(flags, '0') && finite) return sign + std::string(fill.size(), '0') + body;
    return fill + sign + body;
}

// conv is e, E, g or G; precision < 0 for none.
inline ExpResult exp_reference(const std::string &exact, char conv, int precision,
                               const std::string &flags, int width) {
    ExpResult out;
    bool upper = conv == 'E' || conv == 'G';
    bool hash = has_flag(flags, '#');
    std::string bare = exact[0] == '-' ? exact.substr(1) : exact;
    if (bare == "inf" || bare == "nan") {
        std::string body = upper ? (bare == "inf" ? "INF" : "NAN") : bare;
        out.text = shape(exact[0] == '-' && bare == "inf", false, body, flags, width);
        return out;
    }
    SignificantDigits s = significant_digits(exact);
    std::string body;
    if (conv == 'e' || conv == 'E') {
        size_t p = precision < 0 ? 6 : static_cast<size_t>(precision);
        Rounded r = round_significant(s, p + 1, p >= 1);
        out.tie = r.tie;
        out.carried = r.carried;
        body = r.digits.substr(0, 1);
        if (p > 0 || hash) body += ".";
        body += r.digits.substr(1) + exponent_suffix(r.exp, upper);
    } else {
        int64_t p = precision < 0 ? 6 : precision == 0 ? 1 : precision;
        auto fixed = [&](int64_t x) { return p > x && x >= -4; };
        int64_t after = fixed(s.exp) ? p - 1 - s.exp : p - 1;
        Rounded r = round_significant(s, static_cast<size_t>(p), after >= 1);
        out.tie = r.tie;
        out.carried = r.carried;
        std::string whole, frac;
        if (fixed(r.exp)) {
            if (r.exp >= 0) {
                whole = r.digits.substr(0, static_cast<size_t>(r.exp + 1));
                frac = r.digits.substr(static_cast<size_t>(r.exp + 1));
            } else {
                whole = "0";
                frac = std::string(static_cast<size_t>(-r.exp - 1), '0') + r.digits;
            }
        } else {
            whole = r.digits.substr(0, 1);
            frac = r.digits.substr(1);
        }
        if (!hash)
            while (!frac.empty() && frac.back() == '0')
                frac.pop_back();
        body = whole;
        if (!frac.empty() || hash) body += "." + frac;
        if (!fixed(r.exp)) body += exponent_suffix(r.exp, upper);
    }
    out.text = shape(s.negative, true, body, flags, width);
    return out;
}

} // namespace zqtest
