// SPDX-License-Identifier: MIT
// The argument layer: which argument a directive takes, and the one place
// an argument is taken from a va_list.
//
// A directive's (length, conversion) pair names an argument kind through one
// table (kind_of); fetch() takes an argument of a kind and widens it into
// an arg_value, the only form in which a conversion sees its argument. The
// plain road fetches each argument as its directive comes; the positional
// road (positional.cpp) collects the kinds of a whole format first and then
// fetches by position through the same fetch(). Anything that must agree
// with the library about what a format takes (a fuzzer's model, a test's
// generator) asks kind_of too.
#pragma once

#include "engine/directive.hpp"

#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <type_traits>

namespace zq::engine {

// What va_arg reads for a directive, and how the value is widened. The
// narrow kinds read the promoted int and keep its low bits (hh, h, w8,
// w16); each other kind reads its own C type.
enum class arg_kind : uint8_t {
    none,     // unknown letters, "%": nothing is taken
    int_,     // int: d i, c, "*"
    uint_,    // unsigned int: o u x X b B
    schar,    // int cut to signed char (hh, w8)
    uchar,    // int cut to unsigned char
    short_,   // int cut to short (h, L, w16)
    ushort,   // int cut to unsigned short
    long_,    // long (l)
    ulong,    // unsigned long
    llong,    // long long (ll, w64)
    ullong,   // unsigned long long
    ssize,    // the signed type of size_t (z)
    size,     // size_t
    intmax,   // intmax_t (j)
    uintmax,  // uintmax_t
    ptrdiff,  // ptrdiff_t (t)
    uptrdiff, // ptrdiff_t read as unsigned
    wint,     // wint_t (lc)
    pointer,  // void *: p, s, ls, n
    dbl,      // double: f F e E g G a A
    ldbl,     // long double: the same with L
};

inline constexpr size_t kArgKinds = static_cast<size_t>(arg_kind::ldbl) + 1;

// An argument after fetch(): integers widened to 64 bits (sign-extended for
// the signed kinds), pointers and floats as they are.
union arg_value {
    long long i;
    uint64_t u;
    const void *p;
    double f;
    long double ld;
};

// The conversions as the argument layer groups them.
enum class conv_class : uint8_t { none, signed_int, unsigned_int, character, string, pointer,
                                  count, floating };

constexpr conv_class class_of(char conv) {
    switch (conv) {
    case 'd':
    case 'i':
    case 'D':
    case 'I':
        return conv_class::signed_int;
    case 'o':
    case 'O':
    case 'u':
    case 'U':
    case 'x':
    case 'X':
    case 'b':
    case 'B':
        return conv_class::unsigned_int;
    case 'c':
    case 'C':
        return conv_class::character;
    case 's':
    case 'S':
        return conv_class::string;
    case 'p':
    case 'P':
        return conv_class::pointer;
    case 'n':
        return conv_class::count;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        return conv_class::floating;
    default:
        return conv_class::none;
    }
}

namespace detail {

// The kind of a signed (or unsigned) integer type of `bytes` bytes, for
// the fast types of wfN, whose width each platform picks.
constexpr arg_kind int_kind_of_size(size_t bytes, bool is_signed) {
    switch (bytes) {
    case 1:
        return is_signed ? arg_kind::schar : arg_kind::uchar;
    case 2:
        return is_signed ? arg_kind::short_ : arg_kind::ushort;
    case 4:
        return is_signed ? arg_kind::int_ : arg_kind::uint_;
    default:
        return is_signed ? arg_kind::llong : arg_kind::ullong;
    }
}

static_assert(sizeof(int) == 4 && sizeof(long long) == 8, "int has 32 bits, long long 64");

constexpr arg_kind integer_kind(length len, bool s) {
    switch (len) {
    case length::hh:
    case length::w8:
        return s ? arg_kind::schar : arg_kind::uchar;
    case length::h:
    case length::L:
    case length::w16:
        return s ? arg_kind::short_ : arg_kind::ushort;
    case length::l:
        return s ? arg_kind::long_ : arg_kind::ulong;
    case length::ll:
    case length::w64:
        return s ? arg_kind::llong : arg_kind::ullong;
    case length::z:
        return s ? arg_kind::ssize : arg_kind::size;
    case length::j:
        return s ? arg_kind::intmax : arg_kind::uintmax;
    case length::t:
        return s ? arg_kind::ptrdiff : arg_kind::uptrdiff;
    case length::wf8:
        return int_kind_of_size(sizeof(int_fast8_t), s);
    case length::wf16:
        return int_kind_of_size(sizeof(int_fast16_t), s);
    case length::wf32:
        return int_kind_of_size(sizeof(int_fast32_t), s);
    case length::wf64:
        return int_kind_of_size(sizeof(int_fast64_t), s);
    case length::none:
    case length::w32:
        break;
    }
    return s ? arg_kind::int_ : arg_kind::uint_;
}

constexpr arg_kind make_kind(length len, conv_class c) {
    switch (c) {
    case conv_class::signed_int:
        return integer_kind(len, true);
    case conv_class::unsigned_int:
        return integer_kind(len, false);
    case conv_class::character:
        return len == length::l ? arg_kind::wint : arg_kind::int_;
    case conv_class::string:
    case conv_class::pointer:
    case conv_class::count:
        return arg_kind::pointer;
    case conv_class::floating:
        return len == length::L ? arg_kind::ldbl : arg_kind::dbl;
    case conv_class::none:
        break;
    }
    return arg_kind::none;
}

inline constexpr size_t kClasses = static_cast<size_t>(conv_class::floating) + 1;

constexpr auto make_kind_table() {
    std::array<std::array<arg_kind, kLengths>, kClasses> t{};
    for (size_t c = 0; c < kClasses; ++c)
        for (size_t l = 0; l < kLengths; ++l)
            t[c][l] = make_kind(static_cast<length>(l), static_cast<conv_class>(c));
    return t;
}

// One copy per unit (internal linkage): read without a load through the GOT.
static constexpr auto kKindTable = make_kind_table();

} // namespace detail

// The argument a settled directive (settle(), finish()) takes: its
// conversion letter and length modifier, looked up in the one table.
constexpr arg_kind kind_of(conv_class c, length len) {
    return detail::kKindTable[static_cast<size_t>(c)][static_cast<size_t>(len)];
}

constexpr arg_kind kind_of(length len, char conv) {
    return kind_of(class_of(conv), len);
}

constexpr arg_kind kind_of(const directive &d) {
    return kind_of(d.len, d.conv);
}

// Takes the next argument of kind K from *ap: the one place that calls
// va_arg. fetch() below picks K at run time.
template <arg_kind K> [[gnu::always_inline]] inline arg_value fetch_kind(va_list *ap) {
    using ssize_type = std::make_signed_t<size_t>;
    using uptrdiff_type = std::make_unsigned_t<ptrdiff_t>;
    static_assert(sizeof(intmax_t) <= 8 && sizeof(ptrdiff_t) <= 8 && sizeof(size_t) <= 8,
                  "every integer kind fits the 64-bit value");
    arg_value v;
    if constexpr (K == arg_kind::none) {
        (void)ap;
        v.u = 0;
    }
    else if constexpr (K == arg_kind::int_)
        v.i = va_arg(*ap, int);
    else if constexpr (K == arg_kind::uint_)
        v.u = va_arg(*ap, unsigned);
    else if constexpr (K == arg_kind::schar)
        v.i = static_cast<int8_t>(va_arg(*ap, int));
    else if constexpr (K == arg_kind::uchar)
        v.u = static_cast<uint8_t>(va_arg(*ap, int));
    else if constexpr (K == arg_kind::short_)
        v.i = static_cast<int16_t>(va_arg(*ap, int));
    else if constexpr (K == arg_kind::ushort)
        v.u = static_cast<uint16_t>(va_arg(*ap, int));
    else if constexpr (K == arg_kind::long_)
        v.i = va_arg(*ap, long);
    else if constexpr (K == arg_kind::ulong)
        v.u = va_arg(*ap, unsigned long);
    else if constexpr (K == arg_kind::llong)
        v.i = va_arg(*ap, long long);
    else if constexpr (K == arg_kind::ullong)
        v.u = va_arg(*ap, unsigned long long);
    else if constexpr (K == arg_kind::ssize)
        v.i = va_arg(*ap, ssize_type);
    else if constexpr (K == arg_kind::size)
        v.u = va_arg(*ap, size_t);
    else if constexpr (K == arg_kind::intmax)
        v.i = va_arg(*ap, intmax_t);
    else if constexpr (K == arg_kind::uintmax)
        v.u = va_arg(*ap, uintmax_t);
    else if constexpr (K == arg_kind::ptrdiff)
        v.i = va_arg(*ap, ptrdiff_t);
    else if constexpr (K == arg_kind::uptrdiff)
        v.u = static_cast<uptrdiff_type>(va_arg(*ap, ptrdiff_t));
    else if constexpr (K == arg_kind::wint && sizeof(wint_t) < sizeof(int))
        v.u = static_cast<uint32_t>(va_arg(*ap, int)); // a narrow wint_t is promoted
    else if constexpr (K == arg_kind::wint)
        v.u = static_cast<uint32_t>(va_arg(*ap, wint_t));
    else if constexpr (K == arg_kind::pointer)
        v.p = va_arg(*ap, const void *);
    else if constexpr (K == arg_kind::dbl)
        v.f = va_arg(*ap, double);
    else
        v.ld = va_arg(*ap, long double);
    return v;
}

// Takes the next argument, of kind k, from *ap (nothing for none).
[[gnu::always_inline]] inline arg_value fetch(arg_kind k, va_list *ap) {
    switch (k) {
    case arg_kind::none:
        break;
#define ZQ_FETCH_CASE(K)                                                                           \
    case arg_kind::K:                                                                              \
        return fetch_kind<arg_kind::K>(ap);
        ZQ_FETCH_CASE(int_)
        ZQ_FETCH_CASE(uint_)
        ZQ_FETCH_CASE(schar)
        ZQ_FETCH_CASE(uchar)
        ZQ_FETCH_CASE(short_)
        ZQ_FETCH_CASE(ushort)
        ZQ_FETCH_CASE(long_)
        ZQ_FETCH_CASE(ulong)
        ZQ_FETCH_CASE(llong)
        ZQ_FETCH_CASE(ullong)
        ZQ_FETCH_CASE(ssize)
        ZQ_FETCH_CASE(size)
        ZQ_FETCH_CASE(intmax)
        ZQ_FETCH_CASE(uintmax)
        ZQ_FETCH_CASE(ptrdiff)
        ZQ_FETCH_CASE(uptrdiff)
        ZQ_FETCH_CASE(wint)
        ZQ_FETCH_CASE(pointer)
        ZQ_FETCH_CASE(dbl)
        ZQ_FETCH_CASE(ldbl)
#undef ZQ_FETCH_CASE
    }
    return fetch_kind<arg_kind::none>(ap);
}

} // namespace zq::engine
