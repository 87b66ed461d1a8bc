// SPDX-License-Identifier: MIT
// The value-showing assertions and the assertions on captured output: the
// failure texts word for word (after the "file:line: " that starts each),
// the place, and what non-fatal failures let run.
#include "capture.hpp"
#include "qk.h"
#include "ran_test.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

namespace {

using zqtest::exec_test;
using zqtest::Ran;

// Makes a single test around fn and runs it at once. The returned Ran owns the run's record and
// releases it on destruction, so the pointers reached through ran.t() are good only while it
// lives.
Ran run(t_test_fn *fn, t_test_fn *setup = nullptr, t_test_fn *teardown = nullptr,
        int debug = QK_DEBUG_OUTPUT) {
    t_test *test = test_create("t", fn);
    // The fields must be filled in before exec_test, which runs the test before it returns.
    test->debug = debug;
    test->setup = setup;
    test->teardown = teardown;
    // Returned directly, so one Ran is built in the caller; a second copy would release the same
    // element again in its destructor.
    return exec_test(test);
}

// "test_assertions.cpp:123: rest" -> "rest", checking the place.
std::string after_place(const Ran &ran) {
    // A malformed message comes back as a text naming the trouble, so the caller's EXPECT_EQ fails
    // and shows it beside the wanted text.
    std::string msg = ran.msg();
    const std::string file = "test_assertions.cpp:";
    if (msg.compare(0, file.size(), file) != 0) return "no place in: " + msg;
    // The search starts past the file name, so the first ": " found ends the line number. In
    // "test_assertions.cpp:123: len == 3: got 4" the prefix is 20 characters, colon is 23, line is
    // "123" and the rest starts at 25.
    size_t colon = msg.find(": ", file.size());
    if (colon == std::string::npos) return "no line in: " + msg;
    std::string line = msg.substr(file.size(), colon - file.size());
    if (ran.t()->fail_file == nullptr ||
        std::strstr(ran.t()->fail_file, "test_assertions.cpp") == nullptr)
        return "no fail_file";
    if (std::to_string(ran.t()->fail_line) != line) return "fail_line differs: " + msg;
    return msg.substr(colon + 2);
}

// ---- Bodies --------------------------------------------------------------

QK_TEST(int_against_literal) {
    int len = 4;
    QK_ASSERT_INT_EQ(len, 3);
}
QK_TEST(int_against_variable) {
    // With a variable on the right the expression does not show its value, so the expected text
    // adds "expected 5"; against the literal 3 it stops at "got 4".
    int a = 4, b = 5;
    QK_ASSERT_INT_EQ(a, b);
}
QK_TEST(int_ordering) {
    long a = 7, b = 5;
    QK_ASSERT_INT_LT(a, b);
}
QK_TEST(int_negative) {
    QK_ASSERT_INT_GE(-1, 0);
}
QK_TEST(int_macro_argument) {
    // The expected text keeps the macro's name, "c == EOF", and gives its value separately.
    int c = 'x';
    QK_ASSERT_INT_EQ(c, EOF);
}
QK_TEST(uint_large) {
    // The largest value shows a signed conversion: it would print as -1 instead of
    // 18446744073709551615.
    unsigned long long x = ULLONG_MAX;
    QK_ASSERT_UINT_EQ(x, 3u);
}
QK_TEST(uint_ne) {
    unsigned n = 2;
    QK_ASSERT_UINT_NE(n, 2);
}
QK_TEST(str_short) {
    const char *s = "abd";
    QK_ASSERT_STR_EQ(s, "abc");
}
QK_TEST(str_escapes) {
    const char *s = "a\"b\\c\n\x01";
    QK_ASSERT_STR_EQ(s, "");
}
QK_TEST(str_long) {
    std::string a(100, 'a');
    std::string b = a;
    // The strings differ at bytes 60 and 61; the report must name the first, 60, and show only an
    // excerpt around it.
    b[60] = 'B';
    a[61] = 'z';
    const char *got = a.c_str();
    const char *want = b.c_str();
    QK_ASSERT_STR_EQ(got, want);
}
QK_TEST(str_null) {
    const char *p = nullptr;
    QK_ASSERT_STR_EQ(p, "x");
}
QK_TEST(str_ne) {
    const char *s = "abc";
    QK_ASSERT_STR_NE(s, "abc");
}
QK_TEST(mem_block) {
    const unsigned char a[4] = {1, 2, 3, 4};
    // Offsets count from zero: the third byte, 03 against 09, is reported as byte 2 and bracketed.
    const unsigned char b[4] = {1, 2, 9, 4};
    QK_ASSERT_MEM_EQ(a, b, sizeof a);
}
QK_TEST(not_null) {
    const int *q = nullptr;
    QK_ASSERT_NOT_NULL(q);
}
QK_TEST(is_null) {
    static int x;
    QK_ASSERT_NULL(&x);
}
QK_TEST(near_misses) {
    // In doubles the sum is about 5.55e-17 away from 0.3, far more than the tolerance of 1e-20.
    QK_ASSERT_NEAR(0.1 + 0.2, 0.3, 1e-20);
}
QK_TEST(near_nan) {
    // Ordered comparisons with NaN are false, so a check written as "fail if the difference
    // exceeds the tolerance" would let this through.
    QK_ASSERT_NEAR(std::nan(""), 0.0, 1.0);
}
QK_TEST(all_pass) {
    int three = 3;
    QK_ASSERT_INT_EQ(three, 3);
    QK_ASSERT_INT_NE(three, 4);
    QK_ASSERT_INT_LE(three, 3);
    QK_ASSERT_INT_GT(three, -3);
    QK_ASSERT_UINT_GE(3u, 3u);
    QK_ASSERT_STR_EQ("same", "same");
    QK_ASSERT_STR_NE("a", "b");
    // Two null strings count as equal, while null against "x" fails in str_null.
    QK_ASSERT_STR_EQ(nullptr, nullptr);
    QK_ASSERT_MEM_EQ("abc", "abc", 3);
    QK_ASSERT_NULL(nullptr);
    QK_ASSERT_NOT_NULL(&three);
    QK_ASSERT_NEAR(1.0, 1.0 + 1e-12, 1e-9);
}
QK_TEST(expects_go_on) {
    QK_EXPECT_INT_EQ(1, 2);
    QK_EXPECT_STR_EQ("x", "y");
    std::printf("went on\n");
}
QK_TEST(prints_and_checks) {
    std::printf("hello, ");
    std::printf("world\n");
    QK_ASSERT_OUTPUT_EQ("hello, world\n");
    QK_ASSERT_OUTPUT_PREFIX("hello");
    QK_ASSERT_OUTPUT_CONTAINS("o, w");
    // Differs from the captured text only in the capital W. The checks before it pass on the same
    // output, so checking does not consume it.
    QK_ASSERT_OUTPUT_EQ("hello, World\n");
}
QK_TEST(output_prefix_fails) {
    std::printf("abc");
    QK_ASSERT_OUTPUT_PREFIX("abd");
}
QK_TEST(output_contains_fails) {
    std::printf("abc");
    QK_ASSERT_OUTPUT_CONTAINS("zz");
}
// Must stay exactly two lines above the QK_FAIL_HERE call, or the fail_line comparison breaks.
constexpr int kFailHereLine = __LINE__ + 2;
QK_TEST(fails_here) {
    QK_FAIL_HERE("not reached");
}

struct Row {
    const char *name;
    t_test_fn *fn;
    const char *text; // after "file:line: "; nullptr: the test passes
};

// Each name also becomes part of a GoogleTest test name, so it must be unique and hold only
// letters, digits and underscores.
const Row kRows[] = {
    {"int_against_literal", int_against_literal, "len == 3: got 4"},
    {"int_against_variable", int_against_variable, "a == b: got 4, expected 5"},
    {"int_ordering", int_ordering, "a < b: got 7, against 5"},
    {"int_negative", int_negative, "-1 >= 0: got -1"},
    {"int_macro_argument", int_macro_argument, "c == EOF: got 120, expected -1"},
    {"uint_large", uint_large, "x == 3u: got 18446744073709551615"},
    {"uint_ne", uint_ne, "n != 2: got 2"},
    {"str_short", str_short, "s == \"abc\": got \"abd\", expected \"abc\""},
    {"str_escapes", str_escapes, "s == \"\": got \"a\\\"b\\\\c\\n\\x01\", expected \"\""},
    {"str_long", str_long,
     "got == want: differ at byte 60: got ...\"aaaaaaaaaaaaaaaaaaaaazaaaaaaaaaaaaaaaaaa\"..., "
     "expected ...\"aaaaaaaaaaaaaaaaaaaaBaaaaaaaaaaaaaaaaaaa\"..."},
    {"str_null", str_null, "p == \"x\": got null, expected \"x\""},
    {"str_ne", str_ne, "s != \"abc\": both are \"abc\""},
    {"mem_block", mem_block,
     "a == b: differ at byte 2 of 4: got 01 02 [03] 04, expected 01 02 [09] 04"},
    {"not_null", not_null, "q is not null: got null"},
    {"near_misses", near_misses,
     "0.1 + 0.2 ~ 0.3: got 0.30000000000000004, expected 0.29999999999999999 within 1e-20 (off "
     "by 5.55112e-17)"},
    {"near_nan", near_nan, "std::nan(\"\") ~ 0.0: got nan, expected 0 within 1 (off by nan)"},
    {"all_pass", all_pass, nullptr},
    {"expects_go_on", expects_go_on, "1 == 2: got 1"},
    {"prints_and_checks", prints_and_checks,
     "output == \"hello, World\\n\": got \"hello, world\\n\", expected \"hello, World\\n\""},
    {"output_prefix_fails", output_prefix_fails,
     "output starts with \"abd\": got \"abc\", expected \"abd\""},
    {"output_contains_fails", output_contains_fails,
     "output contains \"zz\": not found in 3 bytes: \"abc\""},
    {"fails_here", fails_here, nullptr},
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const Row &row, std::ostream *os) {
    *os << row.name;
}

class Assertion : public ::testing::TestWithParam<Row> {};

TEST_P(Assertion, ShowsPlaceAndValues) {
    const Row &row = GetParam();
    Ran ran = run(row.fn);
    // Handled before the null-text case, because this row has a null text yet must fail. Its
    // message carries no "file:line: " prefix, so the place is checked through fail_line.
    if (row.fn == fails_here) {
        EXPECT_EQ(ran.msg(), "not reached");
        EXPECT_EQ(ran.t()->fail_line, kFailHereLine);
        return;
    }
    if (row.text == nullptr) {
        EXPECT_EQ(ran.t()->is_fail, 0) << ran.msg();
        return;
    }
    EXPECT_EQ(ran.t()->is_fail, 1);
    EXPECT_EQ(after_place(ran), row.text);
}

INSTANTIATE_TEST_SUITE_P(Checks, Assertion, ::testing::ValuesIn(kRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Assertions, NullCheckShowsThePointer) {
    Ran ran = run(is_null);
    // rfind with position 0 tests for a prefix; the address after "0x" varies, which keeps this
    // body out of the table.
    EXPECT_EQ(after_place(ran).rfind("&x is null: got 0x", 0), 0u) << ran.msg();
}

TEST(Assertions, NonFatalFailuresLetTheBodyGoOnAndTheFirstIsReported) {
    Ran ran = run(expects_go_on);
    EXPECT_EQ(ran.t()->is_fail, 1);
    // This line is printed after both failed expectations, so its presence proves the body went
    // on.
    EXPECT_EQ(ran.output(), "went on\n");
    EXPECT_EQ(after_place(ran), "1 == 2: got 1");
}

TEST(Assertions, InProcessRunsKeepTheTexts) {
    Ran ran = run(int_against_literal, nullptr, nullptr, QK_DEBUG_INPROCESS);
    EXPECT_EQ(after_place(ran), "len == 3: got 4");
    Ran expects = run(expects_go_on, nullptr, nullptr, QK_DEBUG_INPROCESS);
    EXPECT_EQ(after_place(expects), "1 == 2: got 1");
    // Without capture the first output assertion already fails, so the text quotes "world" and not
    // the "World" of the table's row.
    Ran output = run(prints_and_checks, nullptr, nullptr, QK_DEBUG_INPROCESS);
    EXPECT_EQ(after_place(output),
              "output == \"hello, world\\n\": standard output is not captured here (in-process "
              "run?)");
}

} // namespace
