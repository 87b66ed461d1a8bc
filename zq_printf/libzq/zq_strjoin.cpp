// SPDX-License-Identifier: MIT
// zq_strjoin: two strings joined in a new one.
#include "libzq.h"

#include <climits>
#include <cstdlib>
#include <cstring>

extern "C" char *zq_strjoin(const char *s1, const char *s2) {
    if (s1 == nullptr || s2 == nullptr) return nullptr;
    size_t a = std::strlen(s1);
    size_t b = std::strlen(s2);
    // Subtracting a from INT_MAX cannot wrap, and the joined length then fits the int32_t that
    // zq_strlen counts in.
    if (a > INT_MAX || b > static_cast<size_t>(INT_MAX) - a) return nullptr;
    auto *joined = static_cast<char *>(std::malloc(a + b + 1));
    if (joined == nullptr) return nullptr;
    std::memcpy(joined, s1, a);
    // The extra byte is s2's own NUL, which terminates the result.
    std::memcpy(joined + a, s2, b + 1);
    return joined;
}
