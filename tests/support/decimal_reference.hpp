// SPDX-License-Identifier: MIT
// Exact powers of two in decimal, computed digit by digit on strings: slow,
// obvious and independent of the library's arithmetic.
#pragma once

#include <string>

namespace zqtest {

// 2^n in decimal, by doubling a string.
inline std::string pow2_text(int n) {
    std::string s = "1";
    for (int i = 0; i < n; ++i) {
        int carry = 0;
        for (size_t k = s.size(); k-- > 0;) {
            int d = (s[k] - '0') * 2 + carry;
            s[k] = static_cast<char>('0' + d % 10);
            carry = d / 10;
        }
        if (carry) s.insert(s.begin(), '1');
    }
    return s;
}

// The fraction digits of 2^-n: the digits of 5^n written n wide.
inline std::string inverse_pow2_text(int n) {
    std::string s = "1";
    for (int i = 0; i < n; ++i) {
        int carry = 0;
        for (size_t k = s.size(); k-- > 0;) {
            int d = (s[k] - '0') * 5 + carry;
            s[k] = static_cast<char>('0' + d % 10);
            carry = d / 10;
        }
        while (carry) {
            s.insert(s.begin(), static_cast<char>('0' + carry % 10));
            carry /= 10;
        }
    }
    return std::string(static_cast<size_t>(n) - s.size(), '0') + s;
}

} // namespace zqtest
