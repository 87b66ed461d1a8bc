// SPDX-License-Identifier: MIT
// The d, i, u, o, x, X and p conversions: precision, flags, width and length
// modifiers on the paths and edges that matter.
#include "conv_table.hpp"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <type_traits>
#include <vector>

using namespace zqtest;

namespace {

// Expected texts are written out by hand, since rows such as %D, %I, %Ld and %lhd have no meaning
// in standard C to compare with. Precision counts digits only, while width counts the sign too:
// for LLONG_MIN, "%025lld" gives the minus and 24 digits, but "%.21lld" gives the minus and 21
// digits, 22 characters in all.
TEST(SignedDecimal, Table) {
    // A zero value at precision 0 has no digits, yet its sign and padding stay: "%+.0d" gives "+"
    // and "%05.0d" gives five blanks, because any precision cancels the zero flag. A short length
    // keeps the low bits and reads them as signed: -129 under %hhi has the low byte 0x7f and
    // prints 127. The minimum values matter because their magnitude does not fit the signed type.
    check_rows({
        {"%d", {I(0)}, "0"},
        {"%d", {I(42)}, "42"},
        {"%i", {I(-42)}, "-42"},
        {"%.0d", {I(0)}, ""},
        {"%.d", {I(0)}, ""},
        {"%+.0d", {I(0)}, "+"},
        {"% .0d", {I(0)}, " "},
        {"%5.0d", {I(0)}, "     "},
        {"%-5.0d", {I(0)}, "     "},
        {"%05.0d", {I(0)}, "     "},
        {"%.0d", {I(7)}, "7"},
        {"%.3d", {I(-12)}, "-012"},
        {"%.2d", {I(-12)}, "-12"},
        {"%.5d", {I(42)}, "00042"},
        {"%+d", {I(-5)}, "-5"},
        {"%+d", {I(5)}, "+5"},
        {"% d", {I(5)}, " 5"},
        {"% +d", {I(5)}, "+5"},
        {"%+ d", {I(5)}, "+5"},
        {"% d", {I(-5)}, "-5"},
        {"%+.3d", {I(7)}, "+007"},
        {"% .3d", {I(-7)}, "-007"},
        {"%+8.3d", {I(7)}, "    +007"},
        {"%-+8.3d", {I(7)}, "+007    "},
        {"%+08.3d", {I(7)}, "    +007"}, // a precision turns the zero flag off
        {"%5d", {I(42)}, "   42"},
        {"%-5d", {I(42)}, "42   "},
        {"%05d", {I(-42)}, "-0042"},
        {"%+05d", {I(42)}, "+0042"},
        {"% 05d", {I(42)}, " 0042"},
        {"%08.3d", {I(42)}, "     042"},
        {"%-05d", {I(42)}, "42   "},
        {"%2d", {I(-123)}, "-123"},
        {"%d", {I(INT_MIN)}, "-2147483648"},
        {"%d", {I(INT_MAX)}, "2147483647"},
#if LONG_MAX > INT_MAX
        {"%ld", {L(LONG_MIN)}, "-9223372036854775808"},
#else
        {"%ld", {L(LONG_MIN)}, "-2147483648"},
#endif
        {"%lld", {LL(LLONG_MIN)}, "-9223372036854775808"},
        {"%lld", {LL(LLONG_MAX)}, "9223372036854775807"},
        {"%+lld", {LL(LLONG_MAX)}, "+9223372036854775807"},
        {"%025lld", {LL(LLONG_MIN)}, "-000009223372036854775808"},
        {"%.21lld", {LL(LLONG_MIN)}, "-009223372036854775808"},
        {"%lld", {LL(4294967296LL)}, "4294967296"},
        {"%ld", {L(-1)}, "-1"},
        {"%hd", {I(32768)}, "-32768"},
        {"%hd", {I(65535)}, "-1"},
        {"%hd", {I(65536 + 7)}, "7"},
        {"%hhd", {I(128)}, "-128"},
        {"%hhd", {I(255)}, "-1"},
        {"%hhi", {I(-129)}, "127"},
        {"%hi", {I(32768)}, "-32768"},
        {"%Ld", {I(65535)}, "-1"},  // L narrows like h
        {"%lhd", {I(255)}, "-1"},   // lh reads as hh
        {"%hld", {I(65535)}, "-1"}, // hl stays h
        {"%D", {I(-7)}, "-7"},
        {"%I", {I(7)}, "7"},
        {"%l5d", {L(42)}, "   42"},
        {"%*d", {I(-5), I(42)}, "42   "},
        {"%*d", {I(5), I(42)}, "   42"},
        {"%.*d", {I(-1), I(0)}, "0"}, // a negative precision is no precision
        {"%.*d", {I(3), I(0)}, "000"},
        {"%0*d", {I(5), I(-42)}, "-0042"},
        {"%#d", {I(42)}, "42"},
    });
}

// The sign flags and # leave an unsigned value unchanged, and an int argument is read by its bits,
// so -1 under %u prints 4294967295.
TEST(UnsignedDecimal, Table) {
    // Narrowing is modulo the width: 65536 under %hu and 256 under %hhu both wrap to 0, and L
    // narrows as h does, so 70000 prints 70000 - 65536 = 4464. The #if picks rows by the size of
    // long, which is 32 bits on some targets.
    check_rows({
        {"%u", {U(UINT_MAX)}, "4294967295"},
        {"%u", {I(-1)}, "4294967295"},
#if LONG_MAX > INT_MAX
        {"%lu", {UL(ULONG_MAX)}, "18446744073709551615"},
        {"%lu", {UL(1UL << 63)}, "9223372036854775808"},
#else
        {"%lu", {UL(ULONG_MAX)}, "4294967295"},
        {"%lu", {UL(1UL << 31)}, "2147483648"},
#endif
        {"%llu", {ULL(ULLONG_MAX)}, "18446744073709551615"},
        {"%hu", {I(-1)}, "65535"},
        {"%hu", {I(65536)}, "0"},
        {"%hhu", {I(-1)}, "255"},
        {"%hhu", {I(256)}, "0"},
        {"%Lu", {I(70000)}, "4464"},
        {"%.0u", {U(0)}, ""},
        {"%.0u", {U(5)}, "5"},
        {"%.3u", {U(7)}, "007"},
        {"%5.0u", {U(0)}, "     "},
        {"%+u", {U(5)}, "5"},
        {"% u", {U(5)}, "5"},
        {"%#u", {U(5)}, "5"},
        {"%05u", {U(42)}, "00042"},
        {"%-5u", {U(42)}, "42   "},
        {"%U", {U(42)}, "42"},
        {"%llu", {ULL(10000000000000000000ULL)}, "10000000000000000000"},
    });
}

// The # flag guarantees a leading zero but does not add one that precision has already supplied: 8
// is "10", so "%#.3o" gives "010", not "0010". It also keeps one digit for zero at precision 0,
// where "%.0o" prints nothing.
TEST(Octal, Table) {
    check_rows({
        {"%o", {U(8)}, "10"},
        {"%#o", {U(8)}, "010"},
        {"%#o", {U(0)}, "0"},
        {"%.0o", {U(0)}, ""},
        {"%#.0o", {U(0)}, "0"},
        {"%.0o", {U(8)}, "10"},
        {"%#.3o", {U(8)}, "010"},
        {"%#.4o", {U(8)}, "0010"},
        {"%.3o", {U(8)}, "010"},
        {"%#5o", {U(8)}, "  010"},
        {"%#05o", {U(8)}, "00010"},
        {"%#-5o", {U(8)}, "010  "},
        {"%#5.0o", {U(0)}, "    0"},
        {"%#08.3o", {U(8)}, "     010"},
        {"%o", {U(UINT_MAX)}, "37777777777"},
#if LONG_MAX > INT_MAX
        {"%lo", {UL(ULONG_MAX)}, "1777777777777777777777"},
#else
        {"%lo", {UL(ULONG_MAX)}, "37777777777"},
#endif
        {"%llo", {ULL(ULLONG_MAX)}, "1777777777777777777777"},
        {"%ho", {I(-1)}, "177777"},
        {"%hho", {I(-1)}, "377"},
        {"%O", {U(8)}, "10"},
        {"%+ o", {U(8)}, "10"},
    });
}

// The # prefix belongs to nonzero values only, so "%#05x" of 0 is five plain zeros. The prefix
// counts towards the width but not the precision: for 255, "%#08x" leaves six digits after 0x,
// while "%#.5x" prints five digits and is seven characters long.
TEST(Hexadecimal, Table) {
    check_rows({
        {"%x", {U(255)}, "ff"},
        {"%X", {U(255)}, "FF"},
        {"%#x", {U(255)}, "0xff"},
        {"%#X", {U(255)}, "0XFF"},
        {"%#x", {U(0)}, "0"},
        {"%#.0x", {U(0)}, ""},
        {"%.0x", {U(0)}, ""},
        {"%.0x", {U(255)}, "ff"},
        {"%#.5x", {U(255)}, "0x000ff"},
        {"%#08x", {U(255)}, "0x0000ff"},
        {"%#8x", {U(255)}, "    0xff"},
        {"%#-8x", {U(255)}, "0xff    "},
        {"%08x", {U(0)}, "00000000"},
        {"%#05x", {U(0)}, "00000"},
        {"%#5.0x", {U(0)}, "     "},
        {"%#08.4X", {U(255)}, "  0X00FF"},
        {"%x", {U(UINT_MAX)}, "ffffffff"},
#if LONG_MAX > INT_MAX
        {"%lx", {UL(ULONG_MAX)}, "ffffffffffffffff"},
#else
        {"%lx", {UL(ULONG_MAX)}, "ffffffff"},
#endif
        {"%llx", {ULL(ULLONG_MAX)}, "ffffffffffffffff"},
        {"%hx", {I(-1)}, "ffff"},
        {"%hhx", {I(-1)}, "ff"},
        {"%hhx", {I(256)}, "0"},
        {"%hhx", {I(511)}, "ff"},
        {"%+x", {U(255)}, "ff"},
        {"% X", {U(0xabc)}, "ABC"},
    });
}

// C leaves the text of %p to each library, so these rows fix it here instead of asking snprintf.
// Unlike "%#x", the prefix stays on a null pointer, and precision 0 removes just the digit,
// leaving "0x". Zero padding goes between prefix and digits: "%05p" of null gives "0x000".
TEST(Pointer, Table) {
    check_rows({
        {"%p", {P(nullptr)}, "0x0"},
        {"%.0p", {P(nullptr)}, "0x"},
        {"%.p", {P(nullptr)}, "0x"},
        {"%5.0p", {P(nullptr)}, "   0x"},
        {"%.0p", {P(uintptr_t{16})}, "0x10"},
        {"%.4p", {P(uintptr_t{255})}, "0x00ff"},
        {"%.1p", {P(nullptr)}, "0x0"},
        {"%.2p", {P(uintptr_t{255})}, "0xff"},
        {"%5p", {P(nullptr)}, "  0x0"},
        {"%-5p", {P(nullptr)}, "0x0  "},
        {"%05p", {P(nullptr)}, "0x000"},
        {"%020p", {P(uintptr_t{255})}, "0x0000000000000000ff"},
        {"%P", {P(uintptr_t{255})}, "0xff"},
        {"%#p", {P(uintptr_t{255})}, "0xff"},
        {"%+p", {P(uintptr_t{255})}, "0xff"},
        {"% p", {P(uintptr_t{255})}, "0xff"},
        {"%lp", {P(uintptr_t{255})}, "0xff"},
#if UINTPTR_MAX > UINT32_MAX
        {"%p", {P(uintptr_t{0x8000000000000001})}, "0x8000000000000001"},
        {"%p", {P(UINTPTR_MAX)}, "0xffffffffffffffff"},
#else
        {"%p", {P(uintptr_t{0x80000001})}, "0x80000001"},
        {"%p", {P(UINTPTR_MAX)}, "0xffffffff"},
#endif
    });
}

// z, j and t read size_t, intmax_t and ptrdiff_t (and their partners): the
// argument after them is read from its own place.
TEST(Integers, SizeMaxAndPointerDifferenceLengths) {
    // The string after the number is the real probe: if %zu consumed the wrong amount of argument
    // space, %s would pick up a wrong pointer.
    auto c = capture_stdout([] { return zq_printf("%zu items: %s", size_t{3}, "ok"); });
    EXPECT_EQ(c.out, "3 items: ok");
    struct Case {
        std::string got;
        std::string want;
    };
    // Each format must name the exact type of v, because the same call also goes to snprintf,
    // where a mismatch is undefined. The "|" argument shows that reading resumed in the right
    // place.
    auto both = [](const char *fmt, auto v) {
        char want[128];
        std::snprintf(want, sizeof want, fmt, v, "|");
        return Case{capture_stdout([&] { return zq_printf(fmt, v, "|"); }).out, want};
    };
    const Case cases[] = {
        both("%zu%s", SIZE_MAX),
        both("%zx%s", SIZE_MAX),
        both("%#zo%s", SIZE_MAX),
        both("%zd%s", static_cast<std::make_signed_t<size_t>>(-5)),
        both("%+zi%s", static_cast<std::make_signed_t<size_t>>(PTRDIFF_MAX)),
        both("%jd%s", INTMAX_MIN),
        both("%ju%s", UINTMAX_MAX),
        both("%#jX%s", UINTMAX_MAX),
        both("%td%s", PTRDIFF_MIN),
        both("%-25td%s", ptrdiff_t{-1}),
        both("%.30tx%s", static_cast<std::make_unsigned_t<ptrdiff_t>>(-1)),
        both("%tu%s", static_cast<std::make_unsigned_t<ptrdiff_t>>(PTRDIFF_MAX) + 1),
    };
    for (const Case &k : cases)
        EXPECT_EQ(k.got, k.want);
    // letters after z, j or t change nothing for an integer
    auto same = [](const char *fmt, const char *plain, auto v) {
        // Mixed lengths such as jL or thh are undefined for the C library, so the expected text
        // comes from zq_printf itself with the plain spelling, which the cases above check against
        // snprintf.
        return Case{capture_stdout([&] { return zq_printf(fmt, v, "|"); }).out,
                    capture_stdout([&] { return zq_printf(plain, v, "|"); }).out};
    };
    // The values expose a later letter that takes effect: PTRDIFF_MAX narrowed by hh would print
    // -1, and INTMAX_MIN narrowed by L would print 0.
    const Case later[] = {
        same("%jLd%s", "%jd%s", INTMAX_MIN),   same("%jLhu%s", "%ju%s", UINTMAX_MAX),
        same("%zLx%s", "%zx%s", SIZE_MAX),     same("%tlLd%s", "%td%s", PTRDIFF_MIN),
        same("%thhd%s", "%td%s", PTRDIFF_MAX),
    };
    for (const Case &k : later)
        EXPECT_EQ(k.got, k.want);
}

// A bare %d, %i or %u counts its digits before writing them: every value
// next to a power of two or of ten, where the count changes, and both
// signs, against the C library; into a buffer with room and into one that
// cuts the text short.
TEST(Integers, BareDecimalAtEveryDigitCountEdge) {
    std::vector<uint32_t> edges = {0, 1, UINT32_MAX, UINT32_MAX - 1};
    // After 2^31 the doubling wraps p to 0, which still passes the upper bound, so the test for 0
    // is what ends the loop.
    for (uint32_t p = 1; p != 0 && p <= UINT32_MAX / 2 + 1; p *= 2)
        for (uint32_t v : {p - 1, p, p + 1})
            edges.push_back(v);
    // p has 64 bits so that 10^10 ends the loop; in 32 bits it would wrap to a smaller number and
    // carry on.
    for (uint64_t p = 10; p <= UINT32_MAX; p *= 10)
        for (uint64_t v : {p - 1, p, p + 1})
            edges.push_back(static_cast<uint32_t>(v));
    for (uint32_t v : edges) {
        for (const char *fmt : {"%d|%i", "%u|%u"}) {
            // Values from 2^31 up turn negative in a. The mask clears the top bit before b is
            // negated, so the negation cannot overflow: v = 10 gives 10 and -10, v = 2^31 gives
            // INT_MIN and 0.
            int a = static_cast<int>(v), b = -static_cast<int>(v & INT32_MAX);
            char want[64], got[64], want_cut[8], got_cut[8];
            int wn = std::snprintf(want, sizeof want, fmt, a, b);
            int gn = zq_snprintf(got, sizeof got, fmt, a, b);
            EXPECT_EQ(gn, wn) << fmt << " " << v;
            EXPECT_STREQ(got, want) << fmt << " " << v;
            // Seven characters fit, so the cut falls at different places: 999999 leaves "999999|",
            // while 1000000 fills the buffer before the bar.
            std::snprintf(want_cut, sizeof want_cut, fmt, a, b);
            zq_snprintf(got_cut, sizeof got_cut, fmt, a, b);
            EXPECT_STREQ(got_cut, want_cut) << fmt << " " << v;
        }
    }
}

TEST(Integers, MixedLineCountsEveryCharacter) {
    // The second row has no literal text between its directives, so a miscounted field would run
    // into its neighbour.
    check_rows({
        {"[%5d|%-4x|%#o]", {I(-3), U(10), U(8)}, "[   -3|a   |010]"},
        {"%d%u%x", {I(1), U(2), U(3)}, "123"},
    });
}

} // namespace
