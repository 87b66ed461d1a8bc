// SPDX-License-Identifier: MIT
// The conversions the argument layer opened: positional arguments, %n at
// every length, %lc and %ls as UTF-8, C23's %b, %B, wN and wfN, and the
// argument order of the float letters. Where the C library agrees, its
// snprintf is the oracle: each row is one call made through both.
#include "conv_random.hpp"
#include "zq_printf.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

struct Printed {
    std::string text;
    int result;
};

template <class... A> Printed zq(const char *f, A... a) {
    char buf[512];
    std::memset(buf, 0, sizeof buf);
    int r = zq_snprintf(buf, sizeof buf, f, a...);
    return {r >= 0 ? std::string(buf, static_cast<size_t>(r)) : std::string(), r};
}

template <class... A> Printed libc(const char *f, A... a) {
    char buf[512];
    int r = std::snprintf(buf, sizeof buf, f, a...);
    return {r >= 0 ? std::string(buf, static_cast<size_t>(r)) : std::string(), r};
}

// One call of both printers with the same arguments, compared.
#define SAME_AS_LIBC(...)                                                                          \
    do {                                                                                           \
        Printed want = libc(__VA_ARGS__);                                                          \
        Printed got = zq(__VA_ARGS__);                                                             \
        EXPECT_EQ(got.text, want.text) << "call: " #__VA_ARGS__;                                   \
        EXPECT_EQ(got.result, want.result) << "call: " #__VA_ARGS__;                               \
    } while (0)

TEST(Positional, MatchesTheCLibrary) {
    SAME_AS_LIBC("%2$s-%1$s", "x", "y");
    SAME_AS_LIBC("%1$d %1$d %2$s", 7, "again");
    SAME_AS_LIBC("%3$*1$.*2$f|%4$s", 9, 2, 3.14159, "end");
    SAME_AS_LIBC("%2$0*1$d|", 6, -42);
    SAME_AS_LIBC("%1$*2$s|", "ab", -5); // a negative width from a position: left
    SAME_AS_LIBC("%3$lld %2$hhd %1$lu", 1ul, 300, -5ll);
    SAME_AS_LIBC("%2$Lf %1$f", 0.5, 1.25L);
    int object = 0;
    SAME_AS_LIBC("%2$p %1$c %3$zu %4$jd %5$td", 'q', static_cast<void *>(&object),
                 static_cast<size_t>(99), static_cast<intmax_t>(-1), static_cast<ptrdiff_t>(8));
    SAME_AS_LIBC("100%% %1$d%%", 5);
    SAME_AS_LIBC("%1$#x %1$#o %1$X", 255u);
    SAME_AS_LIBC("%10$d %9$d %8$d %7$d %6$d %5$d %4$d %3$d %2$d %1$d", 1, 2, 3, 4, 5, 6, 7, 8, 9,
                 10);
}

TEST(Positional, ReadsEveryPositionUpToTheLimit) {
    // 64 ints; position k prints k, in reverse order and then forward
    std::string rev, want_rev;
    for (int k = ZQ_NL_ARGMAX; k >= 1; --k) {
        char piece[16];
        std::snprintf(piece, sizeof piece, "%%%d$d,", k);
        rev.append(piece);
        std::snprintf(piece, sizeof piece, "%d,", k);
        want_rev.append(piece);
    }
    char buf[1024];
#define ARGS8(b) b + 1, b + 2, b + 3, b + 4, b + 5, b + 6, b + 7, b + 8
    int r = zq_snprintf(buf, sizeof buf, rev.c_str(), ARGS8(0), ARGS8(8), ARGS8(16), ARGS8(24),
                        ARGS8(32), ARGS8(40), ARGS8(48), ARGS8(56));
    EXPECT_EQ(r, static_cast<int>(want_rev.size()));
    EXPECT_EQ(std::string(buf), want_rev);
#undef ARGS8
}

// Formats that break a rule: -1 with EINVAL, nothing written.
TEST(Positional, RefusesFormatsThatBreakARule) {
    const char *const kRefused[] = {
        "%1$d %d",          // mixed: a plain directive after a positional one
        "%d %1$d",          // mixed the other way
        "%1$*d",            // a plain star in a positional directive
        "%*1$d",            // a positional star on a plain value
        "%2$d",             // position 1 skipped
        "%1$d %3$d",        // position 2 skipped
        "%0$d",             // position 0
        "%65$d",            // one past ZQ_NL_ARGMAX
        "%1$d %1$s",        // one position, two types
        "%1$d %1$ld",       // int and long
        "%1$*1$s",          // an int star and a string value at one position
        "%1$f %1$Lf",       // double and long double
        "text first %1$d %2$hhd %2$d", // signed char and int
        "%1$k %d",          // a position on a letter that takes nothing, and a plain one
        "%1$*%%d",          // a position, a plain star, and a plain value
    };
    for (const char *f : kRefused) {
        char buf[64];
        std::memset(buf, 'z', sizeof buf);
        errno = 0;
        int r = zq_snprintf(buf, sizeof buf, f, 1, 2, 3);
        EXPECT_EQ(r, -1) << f;
        EXPECT_EQ(errno, EINVAL) << f;

        // a descriptor receives nothing at all
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
        errno = 0;
        EXPECT_EQ(zq_dprintf(fds[1], f, 1, 2, 3), -1) << f;
        EXPECT_EQ(errno, EINVAL) << f;
        char got[64];
        EXPECT_EQ(read(fds[0], got, sizeof got), -1) << f << ": wrote something";
        close(fds[0]);
        close(fds[1]);

        // and a stream is refused too, with nothing of it in the stream
        char text[64] = "";
        FILE *stream = fmemopen(text, sizeof text, "w");
        ASSERT_NE(stream, nullptr);
        errno = 0;
        EXPECT_EQ(zq_fprintf(stream, f, 1, 2, 3), -1) << f;
        EXPECT_EQ(errno, EINVAL) << f;
        std::fclose(stream);
        EXPECT_STREQ(text, "") << f;
    }
}

// A positional format that ends inside a directive ("%5", "%12", "%3$")
// prints what comes before it and reads no byte past its end: each format
// sits at the very end of an allocation of its own size, where an
// AddressSanitizer build sees a read beyond it.
TEST(Positional, AFormatEndingInsideADirectiveReadsNothingPastIt) {
    const struct {
        const char *format;
        const char *want;
    } kCases[] = {
        {"%1$d|%5", "7|"},   {"%1$d|%12", "7|"}, {"%1$d|%1", "7|"},
        {"%1$d|%2$", "7|"},  {"%1$d|%12$", "7|"}, {"%1$d|%1$.", "7|"},
        {"%1$d|%1$-5", "7|"},
    };
    for (const auto &c : kCases) {
        size_t n = std::strlen(c.format) + 1;
        std::unique_ptr<char[]> exact(new char[n]);
        std::memcpy(exact.get(), c.format, n);
        char buf[64];
        int r = zq_snprintf(buf, sizeof buf, exact.get(), 7);
        EXPECT_EQ(r >= 0 ? std::string(buf, static_cast<size_t>(r)) : std::string("(refused)"),
                  c.want)
            << c.format;
    }
}

// Random directives of the differential tests, each written with positions
// in a random order of its arguments, against the C library.
TEST(Positional, RandomDirectivesMatchTheCLibrary) {
    const uint64_t seed = zqtest::seed_from_environment();
    zqtest::Generator gen(seed, true);
    auto zq_print = [](const char *f, auto... v) {
        char buf[4096];
        int r = zq_snprintf(buf, sizeof buf, f, v...);
        return std::pair<std::string, int>(r >= 0 ? std::string(buf, std::min<size_t>(r, 4095)) : "", r);
    };
    auto libc_print = [](const char *f, auto... v) {
        char buf[4096];
        int r = std::snprintf(buf, sizeof buf, f, v...);
        return std::pair<std::string, int>(r >= 0 ? std::string(buf, std::min<size_t>(r, 4095)) : "", r);
    };
    int compared = 0, failures = 0;
    for (int k = 0; k < 20000 && failures < 10; ++k) {
        zqtest::Directive d = gen.next();
        if (zqtest::documented_difference(d) != nullptr) continue;
        std::pair<std::string, int> got, want;
        auto zq_call = [&](const char *f, auto... v) {
            got = zq_print(f, v...);
            return 0;
        };
        auto libc_call = [&](const char *f, auto... v) {
            want = libc_print(f, v...);
            return 0;
        };
        zqtest::apply_args(zq_call, d.format.c_str(), d.args.data(), d.nargs);
        zqtest::apply_args(libc_call, d.oracle_format.c_str(), d.args.data(), d.nargs);
        ++compared;
        if (got != want) {
            ++failures;
            ADD_FAILURE() << zqtest::describe(d) << " seed " << seed << ": \"" << got.first
                          << "\" (" << got.second << ") against \"" << want.first << "\" ("
                          << want.second << ")";
        }
    }
    EXPECT_GT(compared, 10000);
}

TEST(Positional, TakesNoArgumentForDirectivesWithoutOne) {
    // "%%" and unknown letters take nothing, positional format or not
    SAME_AS_LIBC("%%|%1$s|%%", "a");
    EXPECT_EQ(zq("%2$s%k%1$s", "a", "b").text, "ba");
}

// %n stores the count so far at every length, as C does.
TEST(Count, StoresTheCountAtEveryLength) {
    signed char hh = 0;
    short h = 0;
    int none = 0;
    long l = 0;
    long long ll = 0;
    ptrdiff_t t = 0;
    intmax_t j = 0;
    size_t z = 0; // through the signed type of size_t
    int8_t w8 = 0;
    int16_t w16 = 0;
    int32_t w32 = 0;
    int64_t w64 = 0;
    int_fast8_t wf8 = 0;
    int_fast16_t wf16 = 0;
    int_fast32_t wf32 = 0;
    int_fast64_t wf64 = 0;
    Printed p = zq("%n|%d%hhn|%hn|ab%ln|%lln|%tn|%jn|%zn|%w8n|%w16n|%w32n|%w64n|%wf8n|%wf16n|"
                   "%wf32n|%wf64n|",
                   &none, 7, &hh, &h, &l, &ll, &t, &j, &z, &w8, &w16, &w32, &w64, &wf8, &wf16,
                   &wf32, &wf64);
    EXPECT_EQ(p.text, "|7||ab" + std::string(13, '|'));
    EXPECT_EQ(none, 0);
    EXPECT_EQ(hh, 2);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(l, 6);
    EXPECT_EQ(ll, 7);
    EXPECT_EQ(t, 8);
    EXPECT_EQ(j, 9);
    EXPECT_EQ(z, 10u);
    EXPECT_EQ(w8, 11);
    EXPECT_EQ(w16, 12);
    EXPECT_EQ(w32, 13);
    EXPECT_EQ(w64, 14);
    EXPECT_EQ(wf8, 15);
    EXPECT_EQ(wf16, 16);
    EXPECT_EQ(wf32, 17);
    EXPECT_EQ(wf64, 18);
}

TEST(Count, MatchesTheCLibraryAndCutsAsCDoes) {
    int a = -1, b = -1;
    Printed got = zq("%5d%n|%s%n", 3, &a, "xyz", &b);
    int c = -1, d = -1;
    Printed want = libc("%5d%n|%s%n", 3, &c, "xyz", &d);
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(a, c);
    EXPECT_EQ(b, d);
    // the count includes what a short string destination drops
    char small[4];
    int n = -1;
    EXPECT_EQ(zq_snprintf(small, sizeof small, "abcdef%n", &n), 6);
    EXPECT_EQ(n, 6);
    // hh keeps the low byte of a count past 127, as the C library does
    signed char hh = 0, want_hh = 0;
    zq("%300d%hhn", 1, &hh);
    libc("%300d%hhn", 1, &want_hh);
    EXPECT_EQ(hh, want_hh);
    // positional
    int p = -1;
    EXPECT_EQ(zq("%2$s%1$n", &p, "abc").text, "abc");
    EXPECT_EQ(p, 3);
}

// %lc and %ls against the C library in a UTF-8 locale (set for this test
// only: zq_printf itself reads no locale).
class Wide : public ::testing::Test {
  protected:
    void SetUp() override {
        const char *old = std::setlocale(LC_ALL, nullptr);
        saved_ = old != nullptr ? old : "C";
        if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    }
    void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }
    std::string saved_;
};

TEST_F(Wide, MatchesTheCLibraryInAUtf8Locale) {
    const wchar_t *s = L"h\u00e9\u20ac\U0001F600!";
    SAME_AS_LIBC("%ls", L"wide");
    SAME_AS_LIBC("[%ls]", s);
    for (int p = 0; p <= 12; ++p) // the precision counts bytes, never cuts a character
        SAME_AS_LIBC("[%.*ls]", p, s);
    SAME_AS_LIBC("[%12ls][%-12ls]", s, s);
    SAME_AS_LIBC("[%12.4ls]", s);
    SAME_AS_LIBC("[%lc][%lc][%lc][%lc]", static_cast<wint_t>('A'), static_cast<wint_t>(0xe9),
                 static_cast<wint_t>(0x20ac), static_cast<wint_t>(0x1F600));
    SAME_AS_LIBC("[%5lc][%-5lc]", static_cast<wint_t>(0x20ac), static_cast<wint_t>(0xe9));
    SAME_AS_LIBC("%2$ls %1$lc", static_cast<wint_t>(0x3b1), L"\u03b2\u03b3");
}

TEST(WideText, IsUtf8WhateverTheLocale) {
    // the C locale: the C library refuses these, zq_printf writes UTF-8
    EXPECT_EQ(zq("%ls|%lc", L"\u00e9\u20ac", static_cast<wint_t>(0x1F600)).text,
              "\xc3\xa9\xe2\x82\xac|\xf0\x9f\x98\x80");
    EXPECT_EQ(zq("[%.4ls]", L"\u00e9\u20ac").text, "[\xc3\xa9]");
    // a null %ls prints as a null %s; %S and %C stay s and c
    EXPECT_EQ(zq("%ls|%.3ls", static_cast<wchar_t *>(nullptr), static_cast<wchar_t *>(nullptr)).text,
              zq("%s|%.3s", static_cast<char *>(nullptr), static_cast<char *>(nullptr)).text);
    EXPECT_EQ(zq("%S%C", "ab", 'c').text, "abc");
    // other lengths on s and c are ignored
    EXPECT_EQ(zq("%hs%hhc%llc", "ab", 'c', 'd').text, "abcd");
}

TEST(WideText, RefusesValuesThatAreNoScalarValues) {
    const wchar_t surrogate[] = {L'a', static_cast<wchar_t>(0xD800), 0};
    const wchar_t too_big[] = {static_cast<wchar_t>(0x110000), 0};
    struct Case {
        const char *format;
        const wchar_t *ws;
        wint_t wc;
    } cases[] = {
        {"abc%ls", surrogate, 0},
        {"abc%5ls", too_big, 0},
        {"abc%lc", nullptr, 0xDFFF},
        {"abc%-3lc", nullptr, 0x110000},
    };
    for (const Case &c : cases) {
        char buf[32];
        errno = 0;
        int r = c.ws != nullptr ? zq_snprintf(buf, sizeof buf, c.format, c.ws)
                                : zq_snprintf(buf, sizeof buf, c.format, c.wc);
        EXPECT_EQ(r, -1) << c.format;
        EXPECT_EQ(errno, EILSEQ) << c.format;
        EXPECT_STREQ(buf, "abc") << c.format << ": part of the field was written";
    }
    // a precision that ends before the bad character never reads it
    EXPECT_EQ(zq("%.1ls", surrogate).text, "a");
}

TEST(Binary, PrintsAsC23Says) {
    struct Case {
        const char *format;
        unsigned value;
        const char *want;
    } cases[] = {
        {"%b", 0, "0"},          {"%b", 5, "101"},          {"%#b", 5, "0b101"},
        {"%#B", 5, "0B101"},     {"%#b", 0, "0"},           {"%.6b", 5, "000101"},
        {"%#.6b", 5, "0b000101"}, {"%.0b", 0, ""},           {"%#08b", 5, "0b000101"},
        {"%-8b|", 5, "101     |"}, {"%8.4b", 5, "    0101"}, {"%hhb", 0x1ff, "11111111"},
        {"%hb", 0x1ffff, "1111111111111111"}, {"%b", 0xffffffffu, "11111111111111111111111111111111"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zq(c.format, c.value).text, c.want) << c.format;
    EXPECT_EQ(zq("%llb", ~0ull).text, std::string(64, '1'));
    EXPECT_EQ(zq("%2$b %1$B", 2u, 3u).text, "11 10");
}

TEST(ExactWidth, ReadsTheTypesItNames) {
    // wN as the matching fixed-width type, wfN as the fast one
    SAME_AS_LIBC("%hhd %hd %d %lld", static_cast<int8_t>(-128), static_cast<int16_t>(-300),
                 static_cast<int32_t>(-70000), static_cast<int64_t>(-1) << 40);
    EXPECT_EQ(zq("%w8d %w16d %w32d %w64d", static_cast<int8_t>(-128), static_cast<int16_t>(-300),
                 static_cast<int32_t>(-70000), static_cast<int64_t>(-1) << 40)
                  .text,
              "-128 -300 -70000 -1099511627776");
    EXPECT_EQ(zq("%w8u %w16x %w32o %w64X %w64b", 0x1ff, 0x1ffff, 8u, ~0ull, 4ull).text,
              "255 ffff 10 FFFFFFFFFFFFFFFF 100");
    EXPECT_EQ(zq("%wf8d %wf16d %wf32u %wf64x", static_cast<int_fast8_t>(-5),
                 static_cast<int_fast16_t>(-40000), static_cast<uint_fast32_t>(4000000000u),
                 static_cast<uint_fast64_t>(0xabcdef0123ull))
                  .text,
              "-5 -40000 4000000000 abcdef0123");
    // the next argument is read right after each of them
    EXPECT_EQ(zq("%w64d %s %wf64d %s", int64_t{1}, "a", int_fast64_t{2}, "b").text, "1 a 2 b");
    // "w" without a width it names is an unknown letter: nothing printed or taken
    EXPECT_EQ(zq("%w%s|%w7d|%w128d", "x").text, "x|7d|128d");
}

// The float letters take their double or long double, so the directives
// after them read the right arguments (on i686 a double is two words).
TEST(FloatLetters, TakeTheirArguments) {
    Printed p = zq("[%e] [%d] [%g] [%s]", 1.5, 42, 0.1, "str");
    EXPECT_NE(p.text.find("[42]"), std::string::npos) << p.text;
    EXPECT_NE(p.text.find("[str]"), std::string::npos) << p.text;
    p = zq("[%LE] [%d] [%La] [%s] [%jLg] [%d]", 1.5L, 7, 2.5L, "s", 0.25L, 9);
    EXPECT_NE(p.text.find("[7]"), std::string::npos) << p.text;
    EXPECT_NE(p.text.find("[s]"), std::string::npos) << p.text;
    EXPECT_NE(p.text.find("[9]"), std::string::npos) << p.text;
    p = zq("[%G] [%A] [%d]", 1.0, 2.0, 5);
    EXPECT_NE(p.text.find("[5]"), std::string::npos) << p.text;
    // on x86-64 too: each float letter takes its double or long double
    p = zq("mean=%e total=%f [%Lg] [%Lf] [%a] [%f]", 1e-5, 2.0, 1.0L, 3.5L, 0.5, 4.25);
    EXPECT_NE(p.text.find("total=2.000000 "), std::string::npos) << p.text;
    EXPECT_NE(p.text.find("[3.500000]"), std::string::npos) << p.text;
    EXPECT_NE(p.text.find("[4.250000]"), std::string::npos) << p.text;
}

} // namespace
