// SPDX-License-Identifier: MIT
// Tables of the powers of a small base, computed at compile time.
#pragma once

#include <array>
#include <cstddef>

namespace zq::engine {

// base^0 .. base^(N-1) in T; the caller picks N so that every entry fits.
template <class T, size_t N> constexpr std::array<T, N> powers_of(T base) {
    std::array<T, N> p{};
    T v = 1;
    for (auto &x : p) {
        x = v;
        v *= base;
    }
    return p;
}

} // namespace zq::engine
