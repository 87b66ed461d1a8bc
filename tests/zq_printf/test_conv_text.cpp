// SPDX-License-Identifier: MIT
// The s and c conversions: precision, width and flags of strings, every case
// of the null pointer's text, and the NUL character's own path.
#include "conv_table.hpp"

#include <cstdlib>
#include <cstring>
#include <string>

using namespace zqtest;
using namespace std::string_literals;

namespace {

TEST(String, Table) {
    const char *abc = "abc";
    check_rows({
        {"%s", {S(abc)}, "abc"},
        {"%.0s", {S(abc)}, ""},
        {"%.s", {S(abc)}, ""},
        {"%5.0s", {S(abc)}, "     "},
        {"%-5.0s", {S(abc)}, "     "},
        {"%.2s", {S(abc)}, "ab"},
        {"%.3s", {S(abc)}, "abc"},
        {"%.9s", {S(abc)}, "abc"},
        {"%5s", {S(abc)}, "  abc"},
        {"%-5s", {S(abc)}, "abc  "},
        {"%05s", {S(abc)}, "00abc"},
        {"%2s", {S(abc)}, "abc"},
        {"%5.2s", {S(abc)}, "   ab"},
        {"%-5.2s", {S(abc)}, "ab   "},
        {"%5.9s", {S(abc)}, "  abc"},
        {"%-5.9s", {S(abc)}, "abc  "},
        // the zero flag pads with zeros in front of the precision-limited text
        {"%05.2s", {S(abc)}, "000ab"},
        {"%05.0s", {S(abc)}, "00000"},
        {"%-05.2s", {S(abc)}, "ab   "},
        {"%3s", {S("")}, "   "},
        {"%.2s", {S("")}, ""},
        {"%.*s", {I(-1), S(abc)}, "abc"},
        {"%.*s", {I(1), S(abc)}, "a"},
        {"%*s", {I(-5), S("ab")}, "ab   "},
        {"%ls", {WS(L"abc")}, "abc"},
        {"%+ #s", {S(abc)}, "abc"},
        {"%S", {S(abc)}, "abc"},
        {"[%5s]", {S(abc)}, "[  abc]"},
        {"%s|%s", {S("-1"), S("0x")}, "-1|0x"},
        {"%06s", {S("-1")}, "0000-1"}, // a string has no sign to keep in front
    });
}

// Every case of the null pointer: width and precision both, neither, width
// alone, precision alone; each with the flags that change it.
TEST(String, NullPointer) {
    const char *null = nullptr;
    check_rows({
        // no width, no precision / precision 0
        {"%s", {S(null)}, "(null)"},
        {"%.0s", {S(null)}, ""},
        // precision alone
        {"%.3s", {S(null)}, "(nu"},
        {"%.6s", {S(null)}, "(null)"},
        {"%.9s", {S(null)}, "(null)"},
        // width alone (with or without a precision of 0)
        {"%10s", {S(null)}, "    (null)"},
        {"%-10s", {S(null)}, "(null)    "},
        {"%010s", {S(null)}, "0000(null)"},
        {"%3s", {S(null)}, "(null)"},
        {"%010.0s", {S(null)}, "0000000000"},
        {"%10.0s", {S(null)}, "          "},
        {"%-10.0s", {S(null)}, "          "},
        {"%-010.0s", {S(null)}, "          "},
        // width and precision: the zero flag pads with spaces here
        {"%10.3s", {S(null)}, "       (nu"},
        {"%-10.3s", {S(null)}, "(nu       "},
        {"%010.3s", {S(null)}, "       (nu"},
        {"%4.9s", {S(null)}, "(null)"},
        {"%*.*s", {I(-8), I(2), S(null)}, "(n      "},
    });
}

// With a precision the string need not be terminated: nothing past the
// precision is read (AddressSanitizer watches the heap block's end).
TEST(String, PrecisionReadsNoFurtherThanItAllows) {
    char *raw = static_cast<char *>(std::malloc(3));
    std::memcpy(raw, "xyz", 3);
    auto c = capture_stdout([&] { return zq_printf("%.3s|%.2s|%5.3s", raw, raw, raw); });
    std::free(raw);
    EXPECT_EQ(c.out, "xyz|xy|  xyz");
    EXPECT_EQ(c.result, 12);
}

TEST(String, LongerThanTheCallBuffer) {
    std::string text(3 * ZQ_BUF_SIZE + 5, 'a');
    text[ZQ_BUF_SIZE] = 'b';
    auto c = capture_stdout([&] {
        return zq_printf("%*s|%.*s", 4 * ZQ_BUF_SIZE, text.c_str(), ZQ_BUF_SIZE + 1, text.c_str());
    });
    std::string want =
        std::string(ZQ_BUF_SIZE - 5, ' ') + text + "|" + text.substr(0, ZQ_BUF_SIZE + 1);
    EXPECT_EQ(c.out, want);
    EXPECT_EQ(c.result, static_cast<int>(want.size()));
}

TEST(Character, Table) {
    check_rows({
        {"%c", {I(65)}, "A"},
        {"%c", {I(321)}, "A"},
        {"%c", {I(-1)}, "\xff"},
        {"%3c", {I('A')}, "  A"},
        {"%-3c", {I('A')}, "A  "},
        {"%.0c", {I('A')}, "A"},
        {"%03c", {I('A')}, "00A"},
        {"%03c", {I('+')}, "+00"},
        {"%03c", {I(' ')}, " 00"},
        {"%03.1c", {I('A')}, "  A"},
        {"%-03c", {I('A')}, "A  "},
        {"%C", {I(65)}, "A"},
        {"%lc", {I(65)}, "A"},
        {"%+ #c", {I('A')}, "A"},
        {"%*c", {I(-2), I('z')}, "z "},
        {"[%c%c]", {I('o'), I('k')}, "[ok]"},
    });
}

// The NUL character is written and counted: alone, before or after its fill.
TEST(Character, Nul) {
    check_rows({
        {"%c", {I(0)}, "\0"s},
        {"%c", {I(256)}, "\0"s},
        {"%.0c", {I(0)}, "\0"s},
        {"%1c", {I(0)}, "\0"s},
        {"%3c", {I(0)}, "  \0"s},
        {"%-3c", {I(0)}, "\0  "s},
        {"%03c", {I(0)}, "00\0"s},
        {"%-03c", {I(0)}, "\0  "s},
        {"%03.1c", {I(0)}, "  \0"s}, // with a precision the zero flag has no effect
        {"%*c", {I(-3), I(0)}, "\0  "s},
        {"a%cb%cc", {I(0), I(0)}, "a\0b\0c"s},
        {"%3c|%s", {I(0), S("after")}, "  \0|after"s},
    });
}

} // namespace
