// SPDX-License-Identifier: MIT
// A table of directives that reaches every conversion path of the printf
// family: text and %, c (NUL included), s, p, the integers with every flag,
// width, precision and length (z, j and t too), the aliases, f, e, g and a
// (with L too) from zero to the extremes of long double (%.16445Lf of the
// smallest subnormal on x87, %.0Lf of the largest value). Output that crosses the 4 KiB call
// buffer is there as well.
//
// A row names its reference: the C library given `oracle` (the same format,
// or the lower-case letter of an alias), or, for the rows where zq_printf
// differs from the C library on purpose (README, "Where zq_printf differs"),
// the exact text. The rows are constexpr data with captureless calls, so a
// signal handler may run them.
#pragma once

#include "printf_family.hpp"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zqtest {

using namespace std::string_view_literals;

using ssize_type = std::make_signed_t<size_t>;
using uptrdiff_type = std::make_unsigned_t<ptrdiff_t>;

// Fraction digits of the smallest subnormal long double: 16445 on x87.
inline constexpr int kTrueMinDigits = LDBL_MANT_DIG - LDBL_MIN_EXP;
// Fraction digits of the smallest subnormal double.
inline constexpr int kDoubleTrueMinDigits = DBL_MANT_DIG - DBL_MIN_EXP;

// 5000 characters of text with a mark every 100, for %s past the buffer.
struct LongText {
    char text[5001];
};
inline constexpr LongText kLongText = [] {
    LongText t{};
    for (int i = 0; i < 5000; ++i)
        t.text[i] = i % 100 == 99 ? static_cast<char>('A' + (i / 100) % 26) : 'x';
    t.text[5000] = '\0';
    return t;
}();

// "[%4500%]" as zq prints it: the sign padded past the call buffer.
struct PaddedPercent {
    char text[4503];
};
inline constexpr PaddedPercent kPaddedPercent = [] {
    PaddedPercent t{};
    t.text[0] = '[';
    for (int i = 1; i < 4500; ++i)
        t.text[i] = ' ';
    t.text[4500] = '%';
    t.text[4501] = ']';
    return t;
}();

struct FamilyRow {
    const char *format;
    const char *oracle;        // format for the C library; nullptr: `expected` is the text
    std::string_view expected; // zq's text where it differs from the C library
    int (*call)(const Printer &print, const char *format);
};

// A row checked against the C library with the same format.
#define ZQ_LIBC(fmt, ...)                                                                          \
    FamilyRow {                                                                                    \
        fmt, fmt, {},                                                                              \
            [](const Printer &p, const char *f) { return p(f __VA_OPT__(, ) __VA_ARGS__); }        \
    }
// A row whose letter the C library reads as `oracle_fmt`'s (the aliases).
#define ZQ_ALIAS(fmt, oracle_fmt, ...)                                                             \
    FamilyRow {                                                                                    \
        fmt, oracle_fmt, {},                                                                       \
            [](const Printer &p, const char *f) { return p(f __VA_OPT__(, ) __VA_ARGS__); }        \
    }
// A documented difference: the exact text zq prints.
#define ZQ_OWN(fmt, text, ...)                                                                     \
    FamilyRow {                                                                                    \
        fmt, nullptr, text,                                                                        \
            [](const Printer &p, const char *f) { return p(f __VA_OPT__(, ) __VA_ARGS__); }        \
    }

inline constexpr FamilyRow kFamilyRows[] = {
    // text and percent
    ZQ_LIBC("plain text without a directive"),
    ZQ_LIBC("100%% sure %%%%"),
    ZQ_OWN("[%5%]", "[    %]"sv),
    ZQ_OWN("[%-5%]", "[%    ]"sv),
    ZQ_OWN("[%05%]", "[0000%]"sv),
    ZQ_OWN("[%4500%]", std::string_view(kPaddedPercent.text, 4502)),
    // characters
    ZQ_LIBC("%c", 'A'),
    ZQ_LIBC("%c", 0),
    ZQ_LIBC("[%5c]", 0),
    ZQ_LIBC("[%-5c]", 0),
    ZQ_LIBC("%c%c%c", 'a', 0, 'b'),
    ZQ_LIBC("%c", 255),
    ZQ_OWN("[%03c]", "[00A]"sv, 'A'),
    ZQ_ALIAS("%C", "%c", 'z'),
    // strings
    ZQ_LIBC("%s", "hello, world"),
    ZQ_LIBC("[%.3s]", "hello"),
    ZQ_LIBC("[%10s]", "right"),
    ZQ_LIBC("[%-10s]", "left"),
    ZQ_LIBC("[%*.*s]", -12, 4, "star fields"),
    ZQ_LIBC("%s", ""),
    ZQ_LIBC("[%s]", static_cast<const char *>(nullptr)),
    ZQ_OWN("[%.3s]", "[(nu]"sv, static_cast<const char *>(nullptr)),
    ZQ_OWN("[%05s]", "[00abc]"sv, "abc"),
    ZQ_ALIAS("%S", "%s", "alias"),
    ZQ_LIBC("%s|", kLongText.text),
    ZQ_LIBC("[%4500s]", "x"),
    ZQ_LIBC("[%-4500s]", "x"),
    ZQ_LIBC("%.4096s", kLongText.text),
    // pointers
    ZQ_LIBC("%p", reinterpret_cast<void *>(0x1234)),
    ZQ_LIBC("[%20p]", reinterpret_cast<void *>(0xdeadbeef)),
    ZQ_LIBC("[%-20p]", reinterpret_cast<void *>(0xdeadbeef)),
    ZQ_OWN("%p", "0x0"sv, static_cast<void *>(nullptr)),
    ZQ_OWN("[%.0p]", "[0x]"sv, static_cast<void *>(nullptr)),
    ZQ_OWN("%+p", "0xff"sv, reinterpret_cast<void *>(0xff)),
    ZQ_ALIAS("%P", "%p", reinterpret_cast<void *>(0xabc)),
    // int
    ZQ_LIBC("%d", 0),
    ZQ_LIBC("%d %d", INT_MIN, INT_MAX),
    ZQ_LIBC("%+d % d %+d", 5, 5, -5),
    ZQ_LIBC("[%05d] [%-5d] [%5d]", -42, -42, -42),
    ZQ_LIBC("[%.0d] [%.0i] [%5.0d]", 0, 0, 0),
    ZQ_LIBC("[%+.3d] [% 08.3d]", 7, -7),
    ZQ_LIBC("[%*d] [%-*d] [%.*d]", -8, 1, 6, 2, -1, 3),
    ZQ_LIBC("%i", -123456),
    ZQ_LIBC("%u %u", 0u, UINT_MAX),
    ZQ_LIBC("%o %#o %#o %#.0o", 8u, 8u, 0u, 0u),
    ZQ_LIBC("%x %#x %#X %#x", 255u, 255u, 255u, 0u),
    ZQ_LIBC("[%#10.4x] [%-#10X] [%#010x]", 0xabu, 0xabu, 0xabu),
    ZQ_LIBC("%hd %hu %hx", 40000, 70000, 0x12345),
    ZQ_LIBC("%hhd %hhu %hhx %hho", 300, 511, 0x1ff, 0x1ff),
    ZQ_LIBC("%ld %lu %lx", LONG_MIN, ULONG_MAX, ULONG_MAX),
    ZQ_LIBC("%lld %llu %#llo", LLONG_MIN, ULLONG_MAX, ULLONG_MAX),
    ZQ_LIBC("[%+25lld] [%-25lli] [%025lld]", LLONG_MIN, LLONG_MAX, LLONG_MIN),
    ZQ_ALIAS("%D %I %O %U", "%d %i %o %u", -1, -2, 8u, 9u),
    ZQ_OWN("%Ld", "-1"sv, 0xffff),
    // bare %d, %i and %u among text, then a directive of another kind, a
    // "%%" or a field after them: the string destinations' short road
    // hands over midway, at every size of the buffer
    ZQ_LIBC("%d%i%u%d", INT_MIN, INT_MAX, UINT_MAX, -1),
    ZQ_LIBC("id=%d name=%s.", -2147483647, "zq"),
    ZQ_LIBC("%u%%%i", 4000000000u, -12),
    ZQ_LIBC("%i,%5d,%u", 123456789, -77, 1000000000u),
    ZQ_LIBC("%d%x%d", 999999999, 0xabcu, 1000000000),
    ZQ_LIBC("%d %d %d %d %d %d %d %d %d %d", 0, 9, 10, 99, -100, 9999, 10000, -99999999, 100000000,
            -999999999),
    // z, j and t with their signed and unsigned partners
    ZQ_LIBC("%zu %zx %zX %zo", SIZE_MAX, SIZE_MAX, SIZE_MAX, SIZE_MAX),
    ZQ_LIBC("%zd %zi %zd", static_cast<ssize_type>(-1), static_cast<ssize_type>(SIZE_MAX / 2),
            std::numeric_limits<ssize_type>::min()),
    ZQ_LIBC("[%+30zd] [%-#25zx] [%.25zu]", static_cast<ssize_type>(SIZE_MAX / 2), SIZE_MAX,
            size_t{42}),
    ZQ_LIBC("%jd %jd", INTMAX_MIN, INTMAX_MAX),
    ZQ_LIBC("%ju %jx %jX %#jo", UINTMAX_MAX, UINTMAX_MAX, UINTMAX_MAX, UINTMAX_MAX),
    ZQ_LIBC("[%025jd] [% jd] [%ji]", INTMAX_MIN, INTMAX_MAX, intmax_t{-7}),
    ZQ_LIBC("%td %td %ti", PTRDIFF_MIN, PTRDIFF_MAX, ptrdiff_t{-3}),
    ZQ_LIBC("%tu %tx %to", static_cast<uptrdiff_type>(PTRDIFF_MIN), static_cast<uptrdiff_type>(-1),
            static_cast<uptrdiff_type>(PTRDIFF_MAX)),
    ZQ_LIBC("[%-+20td] [%#.20tx]", ptrdiff_t{-99}, ptrdiff_t{0x1f}),
    // integer fields past the call buffer
    ZQ_LIBC("[%5000d]", 1),
    ZQ_LIBC("[%-5000d]", -1),
    ZQ_LIBC("[%.5000d]", 12345),
    ZQ_LIBC("[%#4200.4100llx]", ULLONG_MAX),
    // double
    ZQ_LIBC("%f %f", 0.0, -0.0),
    ZQ_LIBC("%f %.1f %.10f", 1.5, 0.375, 0.1),
    ZQ_LIBC("%.60f", 0.1),
    ZQ_LIBC("%.0f %.0f %.0f", 2.5, 3.5, -0.5),
    ZQ_LIBC("[%+010.3f] [% f] [%-12f] [%#.0f]", -2.5, 1.0, 3.25, 3.0),
    ZQ_LIBC("%F", 42.5),
    ZQ_LIBC("%f", 1e300),
    ZQ_LIBC("%f", DBL_MAX),
    ZQ_LIBC("%.*f", kDoubleTrueMinDigits, DBL_TRUE_MIN),
    ZQ_LIBC("%.5000f", 1e-300),
    ZQ_LIBC("%lf", 0.75),
    ZQ_OWN("%.2f %.1f", "0.13 0.3"sv, 0.125, 0.25),
    // %F prints inf and nan in lower case (the C library: INF, NAN)
    ZQ_OWN("%f %F %+f", "inf inf +inf"sv, INFINITY, INFINITY, INFINITY),
    ZQ_OWN("[%5f] [%f] [%F]", "[  nan] [nan] [nan]"sv, NAN, -NAN, NAN),
    // long double
    ZQ_LIBC("%Lf %Lf", 0.0L, -1.5L),
    ZQ_LIBC("%.30Lf", 0.1L),
    ZQ_LIBC("[%020.3Lf] [%-+15Lf] [%#.0Lf]", -1.5L, 2.0L, 7.0L),
    ZQ_LIBC("%Lf", LDBL_MAX),
    ZQ_LIBC("%.0Lf", LDBL_MAX),
    ZQ_LIBC("%.0Lf", -LDBL_MAX),
    ZQ_LIBC("%Lf", LDBL_MIN),
    ZQ_LIBC("%.*Lf", LDBL_MAX_10_EXP + 20, LDBL_MIN),
    ZQ_LIBC("%.*Lf", kTrueMinDigits, LDBL_TRUE_MIN),
    ZQ_LIBC("%.3Lf", LDBL_EPSILON),
#if LDBL_MANT_DIG == 64
    ZQ_LIBC("%.16445Lf", LDBL_TRUE_MIN),
    ZQ_LIBC("%.16400Lf", LDBL_TRUE_MIN * 3),
#endif
    ZQ_OWN("%Lf %LF", "inf -inf"sv, static_cast<long double>(INFINITY),
           -static_cast<long double>(INFINITY)),
    // hexadecimal floats
    ZQ_LIBC("%a %A %a %a", 1.0, -0.1, 0.0, -0.0),
    ZQ_LIBC("[%20.3a] [%-+15a] [%#a] [%010.2A] [% .0a]", 3.0, 0.75, 1.0, -255.5, 2.5),
    ZQ_LIBC("[%*.*a] [%-*a]", 24, 5, 1e100, -20, DBL_MIN),
    ZQ_LIBC("%a %a %.3a", DBL_TRUE_MIN, DBL_MAX, DBL_TRUE_MIN * 4095),
    ZQ_LIBC("%.4500a|", 1.0 / 3),
    ZQ_LIBC("[%4400a]", -1.5),
    // a tie with a digit kept rounds half up; a carry out of the leading
    // digit moves one binade up (the C library: half to even, 0x2p+0)
    ZQ_OWN("%.1a %.1a %.0a %.0a", "0x1.1p+0 0x1.3p+0 0x1p+1 0x1p+1"sv, 1.03125, 1.15625, 1.5, 1.75),
    ZQ_OWN("%a %A [%5a]", "inf -INF [  nan]"sv, INFINITY, -INFINITY, NAN),
    // every long double format: the leading digit 1 (x87 in the C library: 8)
    ZQ_OWN("%La %LA %La %.3La", "0x1p+0 -0X1.8P+1 0x0p+0 0x1.99ap-4"sv, 1.0L, -3.0L, 0.0L, 0.1L),
    ZQ_OWN("[%+12La] [%-10.1La] [%#La]", "[  +0x1p-1022] [0x1.0p+1  ] [0x1.p+0]"sv,
           static_cast<long double>(DBL_MIN), 2.0L, 1.0L),
    // e, E, g, G
    ZQ_LIBC("%e %E %g %G", 1.5, -2.25e-10, 0.0001, 1e300),
    ZQ_LIBC("[%+012.3e] [%-10g] [%#.0e] [%#g] [% .3G]", -2.5e5, 1.5, 3.0, 2.0, 1e-7),
    ZQ_LIBC("%.17g %g %g %.0e", 0.1, 1e-5, 123456789.0, 0.0),
    ZQ_LIBC("%.5000e", DBL_TRUE_MIN),
    ZQ_LIBC("%e %G %e", INFINITY, -INFINITY, DBL_MAX),
    ZQ_LIBC("%Le %LG %.25Lg", 0.1L, LDBL_MAX, LDBL_MIN),
    ZQ_LIBC("%.0Le %Lg", -LDBL_MAX, LDBL_TRUE_MIN),
    ZQ_LIBC("%.*Le", kTrueMinDigits, LDBL_TRUE_MIN),
    ZQ_LIBC("%.700Le %#.40LG", LDBL_MAX, -LDBL_MAX), // a large value past 17 kept digits
    // exact ties: half up when a digit after the point is kept (glibc: to even)
    ZQ_OWN("%.0e %.1e %.2g %.1g", "2e+01 1.3e-01 0.13 0.3"sv, 25.0, 0.125, 0.125, 0.25),
    ZQ_OWN("%e %G", "nan NAN"sv, -NAN, -NAN),
    // positional arguments, stars from positions
    ZQ_LIBC("%2$s|%1$d|%3$*4$.*5$d|%2$s", 42, "pos", 7, 6, 3),
    ZQ_LIBC("%3$s %2$lld %1$hhx %4$p", 0x1ff, -5LL, "p", reinterpret_cast<void *>(0xbeef)),
    ZQ_LIBC("[%2$-*1$.2f] [%3$Lf]", 12, 3.14159, 0.5L),
    ZQ_LIBC("%1$4500d|%1$d", 9),
    // wide characters and strings (ASCII: the C library's C locale converts it too)
    ZQ_LIBC("%ls|%lc|%.2ls|[%6ls]", L"wide", static_cast<wint_t>('x'), L"abc", L"ab"),
    // binary and the exact-width lengths
    ZQ_OWN("%b %#B %.4b %#b", "101 0B11 0001 0"sv, 5u, 3u, 1u, 0u),
    ZQ_OWN("[%#-12hhb] %llb", "[0b11111111  ] 10000000000"sv, 0x1ff, 1024ULL),
    ZQ_OWN("%w64d %wf16u %w8x %w32d", "-1099511627776 65535 ff -7"sv, INT64_C(-1) << 40,
           static_cast<uint_fast16_t>(65535), static_cast<uint8_t>(0xff), -7),
};

#undef ZQ_LIBC
#undef ZQ_ALIAS
#undef ZQ_OWN

inline constexpr size_t kFamilyRowCount = sizeof kFamilyRows / sizeof kFamilyRows[0];

// True when the row's directives include a float conversion (f, F, e, E,
// g, G, a, A: the conversions allowed more stack than the rest).
inline bool uses_float(const FamilyRow &row) {
    for (const char *p = row.format; *p != '\0'; ++p) {
        if (*p != '%') continue;
        ++p;
        while (*p != '\0' && std::strchr("-+ #0123456789.*$hlLzjtw", *p) != nullptr)
            ++p;
        if (std::strchr("fFeEgGaA", *p) != nullptr) return true;
        if (*p == '\0') break;
    }
    return false;
}

// The text the row must produce: the C library's output for its oracle
// format, or the row's own text.
inline std::string expected_text(const FamilyRow &row) {
    if (row.oracle == nullptr) return std::string(row.expected);
    Buffer measure{nullptr, 0};
    int n = row.call(to_libc_buffer(measure), row.oracle);
    if (n < 0) return "<the C library failed>";
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    Buffer full{buf.data(), buf.size()};
    row.call(to_libc_buffer(full), row.oracle);
    return std::string(buf.data(), static_cast<size_t>(n));
}

// The row's output through zq_vsnprintf into a buffer of its full size.
inline std::string zq_text(const FamilyRow &row, int *result = nullptr) {
    Buffer measure{nullptr, 0};
    int n = row.call(to_buffer(measure), row.format);
    if (result != nullptr) *result = n;
    if (n < 0) return "<zq_vsnprintf failed>";
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    Buffer full{buf.data(), buf.size()};
    row.call(to_buffer(full), row.format);
    return std::string(buf.data(), static_cast<size_t>(n));
}

} // namespace zqtest
