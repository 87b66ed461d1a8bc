// SPDX-License-Identifier: MIT
// Exact decimal texts added: the reference value of a double-double pair
// is the sum of its two parts' exact texts, which the C library prints
// exactly for doubles.
#pragma once

#include <algorithm>
#include <string>
#include <utility>

namespace zqtest {

// a + b (or a - b) on exact decimal texts "-123.456"; the result keeps
// every digit (a fraction of zeros is dropped).
inline std::string add_texts(std::string a, std::string b) {
    auto split = [](std::string &t, bool &neg, std::string &whole, std::string &frac) {
        neg = t[0] == '-';
        if (neg) t.erase(0, 1);
        size_t dot = t.find('.');
        whole = t.substr(0, dot);
        frac = dot == std::string::npos ? "" : t.substr(dot + 1);
    };
    bool na, nb;
    std::string wa, fa, wb, fb;
    split(a, na, wa, fa);
    split(b, nb, wb, fb);
    size_t fl = std::max(fa.size(), fb.size()), wl = std::max(wa.size(), wb.size()) + 1;
    fa.resize(fl, '0');
    fb.resize(fl, '0');
    std::string x = std::string(wl - wa.size(), '0') + wa + fa;
    std::string y = std::string(wl - wb.size(), '0') + wb + fb;
    bool neg = na;
    if (na != nb && x < y) { // |a| < |b|: b - a
        std::swap(x, y);
        neg = nb;
    }
    std::string r(x.size(), '0');
    int carry = 0;
    for (size_t k = x.size(); k-- > 0;) {
        int d =
            na == nb ? (x[k] - '0') + (y[k] - '0') + carry : (x[k] - '0') - (y[k] - '0') - carry;
        carry = na == nb ? d / 10 : d < 0;
        if (d < 0) d += 10;
        r[k] = static_cast<char>('0' + d % 10);
    }
    std::string whole = r.substr(0, wl), frac = r.substr(wl);
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    while (!frac.empty() && frac.back() == '0')
        frac.pop_back();
    bool zero = whole == "0" && frac.empty();
    return (neg && !zero ? "-" : "") + whole + (frac.empty() ? "" : "." + frac);
}

} // namespace zqtest
