// SPDX-License-Identifier: MIT
// Arguments of a printf-style call held as data, so that a table row or a
// random directive can carry them and one call site can pass them in their
// own C types (the variadic call must see the very type the directive reads).
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <cwchar>

namespace zqtest {

struct Arg {
    enum Kind : unsigned char { Int, UInt, Long, ULong, LLong, ULLong, Ptr, Str, WStr, WInt };
    Kind kind = Int;
    long long i = 0;
    unsigned long long u = 0;
    const void *p = nullptr;
    const char *s = nullptr;
    const wchar_t *ws = nullptr;
};

inline Arg I(int v) {
    return {Arg::Int, v};
}
inline Arg U(unsigned v) {
    return {Arg::UInt, 0, v};
}
inline Arg L(long v) {
    return {Arg::Long, v};
}
inline Arg UL(unsigned long v) {
    return {Arg::ULong, 0, v};
}
inline Arg LL(long long v) {
    return {Arg::LLong, v};
}
inline Arg ULL(unsigned long long v) {
    return {Arg::ULLong, 0, v};
}
inline Arg P(const void *v) {
    return {Arg::Ptr, 0, 0, v};
}
inline Arg P(uintptr_t v) {
    return {Arg::Ptr, 0, 0, reinterpret_cast<const void *>(v)};
}
inline Arg S(const char *v) {
    return {Arg::Str, 0, 0, nullptr, v};
}

inline Arg WS(const wchar_t *v) {
    Arg a;
    a.kind = Arg::WStr;
    a.ws = v;
    return a;
}
inline Arg WI(wint_t v) {
    Arg a;
    a.kind = Arg::WInt;
    a.u = v;
    return a;
}
inline constexpr size_t kMaxArgs = 3;

// Calls fn(fmt, a[0], ..., a[n-1]) with each argument in its own type.
template <class Fn, class... T>
int apply_args(Fn &fn, const char *fmt, const Arg *a, size_t n, T... done) {
    if constexpr (sizeof...(T) >= kMaxArgs) {
        if (n != 0) throw std::invalid_argument("more than three arguments");
        return fn(fmt, done...);
    } else {
        if (n == 0) return fn(fmt, done...);
        switch (a->kind) {
        case Arg::Int:
            return apply_args(fn, fmt, a + 1, n - 1, done..., static_cast<int>(a->i));
        case Arg::UInt:
            return apply_args(fn, fmt, a + 1, n - 1, done..., static_cast<unsigned>(a->u));
        case Arg::Long:
            return apply_args(fn, fmt, a + 1, n - 1, done..., static_cast<long>(a->i));
        case Arg::ULong:
            return apply_args(fn, fmt, a + 1, n - 1, done..., static_cast<unsigned long>(a->u));
        case Arg::LLong:
            return apply_args(fn, fmt, a + 1, n - 1, done..., a->i);
        case Arg::ULLong:
            return apply_args(fn, fmt, a + 1, n - 1, done..., a->u);
        case Arg::Ptr:
            return apply_args(fn, fmt, a + 1, n - 1, done..., a->p);
        case Arg::Str:
            return apply_args(fn, fmt, a + 1, n - 1, done..., a->s);
        case Arg::WStr:
            return apply_args(fn, fmt, a + 1, n - 1, done..., a->ws);
        case Arg::WInt:
            return apply_args(fn, fmt, a + 1, n - 1, done..., static_cast<wint_t>(a->u));
        }
        throw std::invalid_argument("unknown argument kind");
    }
}

} // namespace zqtest
