// SPDX-License-Identifier: MIT
// Every failure located and explained: the place of QK_ASSERT and QK_FAIL,
// the last place a crashed, hung or early-exiting test reached, printf
// messages, the pointer, float, long double and array checks, the diffs and
// hex dumps of a failure's detail, death tests on standard error, a test's
// standard input, and how all of it reaches the console, TAP, JUnit and
// JSON (and through -j's workers).
//
// Each body is written on one line, so its line is the failure's line.
#include "child_output.hpp"
#include "emulator_text.hpp"
#include "qk.h"
#include "ran_test.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <regex>
#include <string>
#include <unistd.h>

namespace {

using zqtest::Outcome;
using zqtest::Ran;

// Defines the test and, next to it, a constant with the line it is written on. Both come from one
// macro call, so name_line matches the line its checks record only while the call stays on a
// single source line. The variable arguments let a body contain commas. A body that passes has no
// use for its constant, hence maybe_unused.
#define BODY(name, ...)                                                                 \
    QK_TEST(name) { __VA_ARGS__ }                                                      \
    [[maybe_unused]] constexpr int name##_line = __LINE__;

// The spacing of long double's grid at 1 (2^(1 - LDBL_MANT_DIG)): LDBL_EPSILON
// on a binary IEEE format, 2^-105 for a pair of doubles (whose LDBL_EPSILON is
// the smallest double: 1 + 2^-1074 is one of its values).
const long double kOneUlp = std::ldexp(1.0L, 1 - LDBL_MANT_DIG);

// clang-format off
BODY(assert_has_place, int one = 1; QK_ASSERT(one == 2);)
BODY(assert_msg_has_place, QK_ASSERT_MSG(false, "the reason");)
BODY(fail_has_place, QK_FAIL("boom");)
BODY(expect_goes_on, QK_EXPECT(1 == 2); QK_EXPECT_MSG(2 == 3, "later"); std::printf("went on");)
BODY(crash_after_checkpoint, QK_CHECKPOINT(); raise(SIGSEGV);)
BODY(crash_after_check, QK_ASSERT_INT_EQ(1, 1); raise(SIGSEGV);)
BODY(crash_in_a_check, QK_CHECKPOINT(); QK_ASSERT_MSG((raise(SIGSEGV), true), "crashes");)
BODY(crash_before_any_check, raise(SIGSEGV);)
BODY(hangs_after_checkpoint, QK_CHECKPOINT(); for (;;) pause();)
BODY(exits_after_checkpoint, QK_CHECKPOINT(); std::exit(0);)
BODY(msgf_fails, int n = 3; QK_ASSERT_MSGF(n == 4, "n is %d, not %s", n, "four");)
BODY(failf_fails, QK_FAILF("%d%% done", 50);)
BODY(expect_msgf_goes_on, QK_EXPECT_MSGF(false, "first %d", 1); QK_EXPECT_MSGF(false, "second %d", 2);)
BODY(msgf_args_only_on_failure, QK_ASSERT_MSGF(true, "%d", (std::abort(), 1));)
BODY(ptr_eq_passes, int x = 0; int *p = &x; QK_ASSERT_PTR_EQ(p, &x); QK_ASSERT_PTR_NE(p, nullptr);)
BODY(ptr_ne_fails, int *p = nullptr; int *q = nullptr; QK_ASSERT_PTR_NE(p, q);)
BODY(float_ulp_within, QK_ASSERT_FLOAT_ULP(1.0f, 1.0f + 3 * FLT_EPSILON, 3); QK_ASSERT_FLOAT_ULP(-0.0f, 0.0f, 0); QK_ASSERT_FLOAT_ULP(FLT_MAX, INFINITY, 1); QK_ASSERT_FLOAT_ULP(FLT_TRUE_MIN, -FLT_TRUE_MIN, 2); QK_ASSERT_FLOAT_ULP(FLT_MIN, FLT_MIN - FLT_TRUE_MIN, 1);)
BODY(float_ulp_apart, QK_ASSERT_FLOAT_ULP(1.0f, 1.0f + 3 * FLT_EPSILON, 2);)
BODY(float_ulp_across_zero, QK_ASSERT_FLOAT_ULP(FLT_TRUE_MIN, -FLT_TRUE_MIN, 1);)
BODY(float_ulp_nan, QK_ASSERT_FLOAT_ULP(NAN, NAN, 100);)
BODY(ldouble_ulp_within, QK_ASSERT_LDOUBLE_ULP(1.0L, 1.0L + 2 * kOneUlp, 2); QK_ASSERT_LDOUBLE_ULP(-0.0L, 0.0L, 0); QK_ASSERT_LDOUBLE_ULP(LDBL_MAX, (long double)INFINITY, 1); QK_ASSERT_LDOUBLE_ULP(LDBL_TRUE_MIN, -LDBL_TRUE_MIN, 2); QK_ASSERT_LDOUBLE_ULP(LDBL_MIN, LDBL_MIN - LDBL_TRUE_MIN, 1); QK_ASSERT_LDOUBLE_ULP(-2.0L, -2.0L + kOneUlp, 2); QK_ASSERT_LDOUBLE_ULP(1.0L, 1.0L + LDBL_EPSILON, 1);)
BODY(ldouble_ulp_apart, QK_ASSERT_LDOUBLE_ULP(1.0L, 1.0L + 2 * kOneUlp, 1);)
BODY(ldouble_ulp_binades, QK_ASSERT_LDOUBLE_ULP(1.0L, 1.0L - kOneUlp, 1);)
BODY(ldouble_ulp_epsilon, QK_ASSERT_LDOUBLE_ULP(1.0L, 1.0L + LDBL_EPSILON, 0);)
BODY(ldouble_ulp_infinity, QK_ASSERT_LDOUBLE_ULP(-LDBL_MAX, -(long double)INFINITY, 0);)
BODY(ldouble_ulp_negative, QK_ASSERT_LDOUBLE_ULP(1.0L, 1.0L, -1);)
BODY(int_array_passes, const short a[] = {1, -2, 3}; const short b[] = {1, -2, 3}; QK_ASSERT_INT_ARRAY_EQ(a, b, 3); QK_ASSERT_INT_ARRAY_EQ(a, b, 0);)
BODY(int_array_differs, const short a[] = {1, 2, -3, 4}; const short b[] = {1, 2, 3, 4}; QK_ASSERT_INT_ARRAY_EQ(a, b, 4);)
BODY(int64_array_differs, const int64_t a[] = {0, INT64_MIN}; const int64_t b[] = {0, INT64_MAX}; QK_ASSERT_INT_ARRAY_EQ(a, b, 2);)
BODY(uint_array_differs, const unsigned char a[] = {7, 255}; const unsigned char b[] = {7, 1}; QK_ASSERT_UINT_ARRAY_EQ(a, b, 2);)
BODY(array_widths_differ, const short a[] = {1}; const int b[] = {1}; QK_ASSERT_INT_ARRAY_EQ(a, b, 1);)
BODY(str_lines_differ, QK_ASSERT_STR_EQ("a\nb\nc\nd\ne\nf\ng\nh\ni\nj\n", "a\nB\nc\nd\ne\nf\ng\nh\ni\nJ\nk\n");)
BODY(str_one_line_has_no_diff, QK_ASSERT_STR_EQ("abc\n", "abd\n");)
BODY(mem_dump, unsigned char a[20]; unsigned char b[20]; for (int i = 0; i < 20; ++i) a[i] = b[i] = static_cast<unsigned char>(i); b[2] = 0xff; b[17] = 0x40; QK_ASSERT_MEM_EQ(a, b, 20);)
BODY(output_lines_differ, std::printf("one\ntwo\n"); QK_ASSERT_OUTPUT_EQ("one\n2\n");)
BODY(abort_with_message, QK_EXPECT_SIGNAL(SIGABRT); QK_EXPECT_STDERR("bad size: [0-9]+$"); std::fprintf(stderr, "bad size: 42\n"); std::abort();)
BODY(abort_with_other_message, QK_EXPECT_SIGNAL(SIGABRT); QK_EXPECT_STDERR("bad size: [0-9]+"); std::fprintf(stderr, "bad size: x\n"); std::abort();)
BODY(exit_with_message, QK_EXPECT_EXIT(3); QK_EXPECT_STDERR("^usage: "); std::fprintf(stderr, "usage: prog\n"); std::exit(3);)
BODY(lines_anchored, QK_EXPECT_STDERR("^fatal: [a-z]+$"); std::fputs("note: first\nfatal: disk\nlast\n", stderr);)
BODY(returns_unterminated, QK_EXPECT_STDERR("^bad size: [0-9]+$"); std::fputs("bad size: 42", stderr);)
BODY(returns_with_message, QK_EXPECT_STDERR("warn(ing)?"); std::fputs("a warning\n", stderr);)
BODY(returns_without_message, QK_EXPECT_STDERR("warning");)
BODY(bad_pattern, QK_EXPECT_STDERR("((");)
BODY(reads_stdin, char buf[32] = {0}; QK_STDIN("hello\nworld\n"); QK_ASSERT(std::fgets(buf, sizeof buf, stdin) != nullptr); QK_ASSERT_STR_EQ(buf, "hello\n"); QK_ASSERT(std::fgets(buf, sizeof buf, stdin) != nullptr); QK_ASSERT_STR_EQ(buf, "world\n"); QK_ASSERT(std::fgets(buf, sizeof buf, stdin) == nullptr);)
BODY(reads_stdin_bytes, char buf[8] = {0}; QK_STDIN_BYTES("a\0b", 3); QK_ASSERT_INT_EQ(read(0, buf, sizeof buf), 3); QK_ASSERT_MEM_EQ(buf, "a\0b", 3);)
BODY(stdin_is_empty_by_default, char c; QK_ASSERT_INT_EQ(read(0, &c, 1), 0);)
// clang-format on

enum Match { kExact, kSuffix };

// One body and the verdict it must leave. The last two fields have defaults, so most rows stop at
// the detail and run with no timeout of their own and isolated.
struct Row {
    // Also part of the name of the generated test, so it may hold only letters, digits and
    // underscores.
    const char *name;
    t_test_fn *fn;
    int is_fail;
    int sig;
    // With kExact a nullptr requires that there is no message at all. With kSuffix it only skips
    // the comparison of the ending; the place at the start of the text is still checked.
    const char *msg; // nullptr: no message
    // kSuffix is for the value checks, whose text starts with the place and the compared
    // expressions: the row gives only the end and leaves the rest out.
    Match match;
    int line;           // the failure's line; 0: no place
    // The multi-line part of a failure, such as a diff, a hex dump or the captured standard error.
    // It is compared whole, not by its ending.
    const char *detail; // nullptr: none
    int timeout = 0;
    int debug = QK_DEBUG_OFF;
};

// Takes the row's name and its function from the same word, so the two cannot drift apart.
#define ROW(name, ...) {#name, name, __VA_ARGS__}
const char kLinesDiff[] = "--- expected\n+++ got\n@@ -1,5 +1,5 @@\n a\n-B\n+b\n c\n d\n e\n"
                          "@@ -7,5 +7,4 @@\n g\n h\n i\n-J\n-k\n+j";
// Sixteen bytes to a row, so the 20 bytes compared take two. The bytes that differ are at index 2
// and index 17; the second is one past the offset 00000010, which is 16, and so stands in the
// second column. The carets mark them under each pair of rows.
const char kMemDump[] = "00000000  got      00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f\n"
                        "          expected 00 01 ff 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f\n"
                        "                         ^^\n"
                        "00000010  got      10 11 12 13\n"
                        "          expected 10 40 12 13\n"
                        "                      ^^";

// A row may expect a signal and still pass: abort_with_message has SIGABRT and is_fail 0, because
// its body declares both the signal and the text. The hang is reported as SIGALRM after its 100
// ms. The smallest positive and negative floats are 2 ULPs apart, with zero between them, so a
// limit of 1 fails. reads_stdin and returns_with_message appear twice: isolated they pass, and in
// the runner's own process they are refused with a message, since standard input and the capture
// need a process of the test's own.
const Row kRows[] = {
    ROW(assert_has_place, 1, 0, nullptr, kExact, assert_has_place_line, nullptr),
    ROW(assert_msg_has_place, 1, 0, "the reason", kExact, assert_msg_has_place_line, nullptr),
    ROW(fail_has_place, 1, 0, "boom", kExact, fail_has_place_line, nullptr),
    ROW(expect_goes_on, 1, 0, nullptr, kExact, expect_goes_on_line, nullptr),
    ROW(crash_after_checkpoint, 1, SIGSEGV, "killed by SIGSEGV (after this point)", kExact,
        crash_after_checkpoint_line, nullptr),
    ROW(crash_after_check, 1, SIGSEGV,
        "killed by SIGSEGV (after this point); last assertion: 1 == 1", kExact,
        crash_after_check_line, nullptr),
    ROW(crash_in_a_check, 1, SIGSEGV,
        "killed by SIGSEGV (after this point); last assertion: crashes", kExact,
        crash_in_a_check_line, nullptr),
    ROW(crash_before_any_check, 1, SIGSEGV, "killed by SIGSEGV", kExact, 0, nullptr),
    ROW(hangs_after_checkpoint, 1, SIGALRM, "timed out after 100 ms (after this point)", kExact,
        hangs_after_checkpoint_line, nullptr, 100),
    ROW(exits_after_checkpoint, 1, 0,
        "exited with status 0 before the end of the test (after this point)", kExact,
        exits_after_checkpoint_line, nullptr),
    ROW(msgf_fails, 1, 0, ": n is 3, not four", kSuffix, msgf_fails_line, nullptr),
    ROW(failf_fails, 1, 0, ": 50% done", kSuffix, failf_fails_line, nullptr),
    ROW(expect_msgf_goes_on, 1, 0, ": first 1", kSuffix, expect_msgf_goes_on_line, nullptr),
    ROW(msgf_args_only_on_failure, 0, 0, nullptr, kExact, 0, nullptr),
    ROW(ptr_eq_passes, 0, 0, nullptr, kExact, 0, nullptr),
    ROW(ptr_ne_fails, 1, 0, ": p != q: both are null", kSuffix, ptr_ne_fails_line, nullptr),
    ROW(float_ulp_within, 0, 0, nullptr, kExact, 0, nullptr),
    ROW(float_ulp_apart, 1, 0,
        ": 1.0f ~ 1.0f + 3 * FLT_EPSILON: got 1, expected 1.00000036 within 2 ULPs (3 apart)",
        kSuffix, float_ulp_apart_line, nullptr),
    ROW(float_ulp_across_zero, 1, 0, " within 1 ULP (2 apart)", kSuffix,
        float_ulp_across_zero_line, nullptr),
    ROW(float_ulp_nan, 1, 0, ": NaN is never near", kSuffix, float_ulp_nan_line, nullptr),
    ROW(ldouble_ulp_within, 0, 0, nullptr, kExact, 0, nullptr),
    ROW(ldouble_ulp_apart, 1, 0, " within 1 ULP (2 apart)", kSuffix, ldouble_ulp_apart_line,
        nullptr),
    ROW(ldouble_ulp_binades, 1, 0, " within 1 ULP (2 apart)", kSuffix, ldouble_ulp_binades_line,
        nullptr),
    // The next value after 1 is one place away (a fraction of a place on a
    // pair of doubles, rounded up), as infinity is from the largest value.
    ROW(ldouble_ulp_epsilon, 1, 0, " within 0 ULPs (1 apart)", kSuffix, ldouble_ulp_epsilon_line,
        nullptr),
    ROW(ldouble_ulp_infinity, 1, 0, " within 0 ULPs (1 apart)", kSuffix,
        ldouble_ulp_infinity_line, nullptr),
    ROW(ldouble_ulp_negative, 1, 0, ": 1.0L ~ 1.0L: a negative number of ULPs (-1)", kSuffix,
        ldouble_ulp_negative_line, nullptr),
    ROW(int_array_passes, 0, 0, nullptr, kExact, 0, nullptr),
    ROW(int_array_differs, 1, 0, ": a == b: differ at index 2 of 4: got -3, expected 3", kSuffix,
        int_array_differs_line, nullptr),
    ROW(int64_array_differs, 1, 0,
        ": a == b: differ at index 1 of 2: got -9223372036854775808, expected "
        "9223372036854775807",
        kSuffix, int64_array_differs_line, nullptr),
    ROW(uint_array_differs, 1, 0, ": a == b: differ at index 1 of 2: got 255, expected 1",
        kSuffix, uint_array_differs_line, nullptr),
    ROW(array_widths_differ, 1, 0, ": a == b: elements of 2 and 4 bytes cannot be compared",
        kSuffix, array_widths_differ_line, nullptr),
    ROW(str_lines_differ, 1, 0, nullptr, kSuffix, str_lines_differ_line, kLinesDiff),
    ROW(str_one_line_has_no_diff, 1, 0, ": got \"abc\\n\", expected \"abd\\n\"", kSuffix,
        str_one_line_has_no_diff_line, nullptr),
    ROW(mem_dump, 1, 0, nullptr, kSuffix, mem_dump_line, kMemDump),
    ROW(output_lines_differ, 1, 0, nullptr, kSuffix, output_lines_differ_line,
        "--- expected\n+++ got\n@@ -1,2 +1,2 @@\n one\n-2\n+two", 0, QK_DEBUG_OUTPUT),
    ROW(abort_with_message, 0, SIGABRT, nullptr, kExact, 0, nullptr),
    ROW(abort_with_other_message, 1, SIGABRT,
        "standard error does not match /bad size: [0-9]+/ (12 bytes written; shown below)",
        kExact, abort_with_other_message_line, "bad size: x\n"),
    ROW(exit_with_message, 0, 0, nullptr, kExact, 0, nullptr),
    ROW(lines_anchored, 0, 0, nullptr, kExact, 0, nullptr),
    ROW(returns_unterminated, 0, 0, nullptr, kExact, 0, nullptr),
    ROW(returns_with_message, 0, 0, nullptr, kExact, 0, nullptr),
    ROW(returns_without_message, 1, 0,
        "standard error does not match /warning/ (0 bytes written; shown below)", kExact,
        returns_without_message_line, nullptr),
    ROW(bad_pattern, 1, 0, "standard error: /((/ is not an extended regular expression", kExact,
        bad_pattern_line, nullptr),
    ROW(reads_stdin, 0, 0, nullptr, kExact, 0, nullptr),
    ROW(reads_stdin_bytes, 0, 0, nullptr, kExact, 0, nullptr),
    ROW(stdin_is_empty_by_default, 0, 0, nullptr, kExact, 0, nullptr),
    ROW(reads_stdin, 1, 0,
        "QK_STDIN needs an isolated test (not --debug's in-process run)", kExact,
        reads_stdin_line, nullptr, 0, QK_DEBUG_INPROCESS),
    ROW(returns_with_message, 1, 0,
        "QK_EXPECT_STDERR needs an isolated test (not --debug's in-process run)", kExact,
        returns_with_message_line, nullptr, 0, QK_DEBUG_INPROCESS),
};

// GoogleTest finds this by the argument's type and uses it to describe the parameter; without it
// the row would be printed as raw bytes.
void PrintTo(const Row &row, std::ostream *os) { *os << row.name; }

// The generated tests run under the prefix Located, as Located/Explained, so they stay apart from
// the plain tests below that use the name Explained too.
class Explained : public ::testing::TestWithParam<Row> {};

// The sizes are compared first because they are unsigned: with a string shorter than the ending
// the subtraction would wrap to a huge position.
bool ends_with(const std::string &s, const std::string &end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

TEST_P(Explained, NamesItsPlaceAndExplains) {
    const Row &row = GetParam();
    // The text (null) is how the helper gives a missing message, so a row without one can be
    // compared as a string like the others.
    std::string msg = row.msg != nullptr ? row.msg : "(null)";
    std::string detail = row.detail != nullptr ? row.detail : "";
    // Of the rows, only abort_with_other_message meets both conditions: it dies of SIGABRT and
    // expects its captured text in the detail.
    if (row.sig == SIGABRT && row.detail != nullptr) {
        // The capture of a process that died holds, after the test's own
        // bytes, what the machine adds when a process dies of a signal
        // (qemu-user's report of it; nothing natively).
        const std::string &added = zqtest::emulator_abort_text();
        detail += added;
        // The message counts the captured bytes, so the expected number has to grow with the added
        // text. The row's own text is 12 bytes; if the machine added 30, the message would have to
        // say 42.
        const std::string own = " (" + std::to_string(std::strlen(row.detail)) + " bytes written";
        size_t at = msg.find(own);
        // The row must contain the count to be replaced. Going on without it would pass npos to
        // replace, which throws.
        ASSERT_NE(at, std::string::npos) << msg;
        msg.replace(at, own.size(),
                    " (" + std::to_string(std::strlen(row.detail) + added.size()) +
                        " bytes written");
    }
    t_test *test = test_create(row.name, row.fn);
    // The limit and the mode are read when the test runs, so both are set before exec_test.
    test->timeout = row.timeout;
    test->debug = row.debug;
    Ran ran = zqtest::exec_test(test);
    EXPECT_EQ(ran.t()->is_fail, row.is_fail) << ran.msg();
    EXPECT_EQ(ran.t()->sig, row.sig);
    if (row.match == kExact) {
        EXPECT_EQ(ran.msg(), msg);
    } else {
        // A nullptr cannot be compared as an ending, so such a row is held only to the place
        // checked next.
        if (row.msg != nullptr) {
            EXPECT_TRUE(ends_with(ran.msg(), row.msg)) << ran.msg();
        }
        // The value checks' text starts with the place.
        EXPECT_EQ(ran.msg().rfind("test_explained.cpp:" + std::to_string(row.line) + ": ", 0), 0u)
            << ran.msg();
    }
    EXPECT_EQ(ran.t()->fail_line, row.line);
    if (row.line != 0) {
        // The file is required to be there before its ending is compared, since building a string
        // from a null pointer is undefined. Only the ending is checked, because the path depends
        // on how the compiler was called.
        ASSERT_NE(ran.t()->fail_file, nullptr);
        EXPECT_TRUE(ends_with(ran.t()->fail_file, "test_explained.cpp")) << ran.t()->fail_file;
    } else {
        EXPECT_EQ(ran.t()->fail_file, nullptr);
    }
    if (row.detail == nullptr) {
        // The detail is streamed only when this expectation fails, and then the pointer is not
        // null.
        EXPECT_EQ(ran.t()->fail_detail, nullptr) << ran.t()->fail_detail;
    } else {
        ASSERT_NE(ran.t()->fail_detail, nullptr);
        EXPECT_EQ(std::string(ran.t()->fail_detail), detail);
    }
}

INSTANTIATE_TEST_SUITE_P(Located, Explained, ::testing::ValuesIn(kRows),
                         [](const auto &info) {
                             // Two bodies are in the table twice, once isolated and once in
                             // process. GoogleTest refuses two tests of one name, so the second
                             // kind gets a suffix.
                             return std::string(info.param.name) +
                                    (info.param.debug == QK_DEBUG_INPROCESS ? "_in_process" : "");
                         });

// The body fails twice and then prints. The first failure keeps the main fields, so cond is 1 ==
// 2; the second goes to more_failures with its own place and its message, later, in the place of
// its condition. A QK_ASSERT would have ended the test at the first.
TEST(Explained, ExpectationsGoOnAndKeepTheFirstFailure) {
    Ran ran = zqtest::exec_test(test_create("t", expect_goes_on));
    EXPECT_EQ(ran.cond(), "1 == 2");
    ASSERT_NE(ran.t()->more_failures, nullptr);
    EXPECT_EQ(std::string(ran.t()->more_failures),
              "test_explained.cpp:" + std::to_string(expect_goes_on_line) + ": later");
}

// ---- The reports ----------------------------------------------------------------

void explained_suite(t_suite *s) {
    // The order of registration is the order of the report: the five tests give FSF.F, and
    // crash_after_check is number 2 in the TAP output.
    QK_REGISTER(s, assert_has_place);
    QK_REGISTER(s, crash_after_check);
    QK_REGISTER(s, str_lines_differ);
    QK_REGISTER(s, ptr_eq_passes);
    QK_REGISTER(s, int_array_differs);
}
void build(t_qk *qk) { qk_add_suite(qk, "explained", explained_suite); }

Outcome run_main(const std::vector<const char *> &args) {
    return zqtest::run_captured(args, {}, [](int argc, char **argv) {
        // The parentheses call the plain function and not the macro, so the many bodies this run
        // does not register bring no warnings.
        t_qk *qk = (qk_create)("explained");
        build(qk);
        int result = qk_main(qk, argc, argv);
        std::fflush(nullptr);
        qk_del(qk);
        return result;
    });
}

// The place as the console writes it, with the file's base name. The report files carry the whole
// path instead, which is why their checks use __FILE__.
std::string at(int line) { return "test_explained.cpp:" + std::to_string(line) + ": "; }

// The process id keeps two runs of this program at the same time from writing to each other's
// files. It is the parent's id: the path is made before the child starts, and the parent reads the
// files back.
std::string temp_path(const char *suffix) {
    return std::string("/tmp/qk-explained-") + std::to_string(getpid()) + suffix;
}

TEST(Explained, TheConsoleShowsEachPlaceAndDetail) {
    Outcome o = run_main({"--no-color"});
    EXPECT_EQ(o.status, 1);
    std::string detail;
    // Indents each line of the diff by eight spaces, as the console does. The last line has no
    // newline, so its length comes from strlen, and the step over a newline is left out there;
    // otherwise p would pass the terminator and the loop would read beyond the array.
    for (const char *p = kLinesDiff; *p != '\0';) {
        const char *end = std::strchr(p, '\n');
        size_t len = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
        detail += "        " + std::string(p, len) + "\n";
        p += len + (end != nullptr ? 1 : 0);
    }
    // One unbroken block from the suite's line to the end marker, so an extra line between two
    // failures would fail the test as surely as a missing one. The crash shows as S among the
    // marks and as SEGV in its own line, and the test that passes has only its dot.
    const std::string expected =
        ">>>> explained.spec.c ------------ [FAIL] FSF.F\n"
        "    [FAIL] assert_has_place -> " + at(assert_has_place_line) + "one == 2\n"
        "    [SEGV] crash_after_check -> " + at(crash_after_check_line) +
        "killed by SIGSEGV (after this point); last assertion: 1 == 1\n"
        "    [FAIL] str_lines_differ -> " + at(str_lines_differ_line) +
        "\"a\\nb\\nc\\nd\\ne\\nf\\ng\\nh\\ni\\nj\\n\" == \"a\\nB\\nc\\nd\\ne\\nf\\ng\\nh\\ni\\nJ\\nk\\n\": "
        "got \"a\\nb\\nc\\nd\\ne\\nf\\ng\\nh\\ni\\nj\\n\", expected "
        "\"a\\nB\\nc\\nd\\ne\\nf\\ng\\nh\\ni\\nJ\\nk\\n\"\n" +
        detail +
        "    [FAIL] int_array_differs -> " + at(int_array_differs_line) +
        "a == b: differ at index 2 of 4: got -3, expected 3\n"
        "[ ----------END OF UNIT TESTS----------";
    EXPECT_NE(o.out.find(expected), std::string::npos) << o.out;
    // Through -j's workers: the same bytes.
    EXPECT_EQ(run_main({"--no-color", "-j", "3"}).out, o.out);
}

TEST(Explained, TapJunitAndJsonCarryEachPlaceAndDetail) {
    std::string tap = temp_path(".tap"), junit = temp_path(".xml"), json = temp_path(".json");
    // The three reports come from a single run with two workers, so places and details must also
    // survive the way from a worker back to the runner. The three path strings outlive the call,
    // as their c_str pointers are passed on.
    Outcome o = run_main({"--no-color", "-j", "2", "--tap", tap.c_str(), "--junit",
                          junit.c_str(), "--json", json.c_str()});
    EXPECT_EQ(o.status, 1);
    std::string t = zqtest::read_file(tap.c_str());
    std::string j = zqtest::read_file(junit.c_str());
    std::string s = zqtest::read_file(json.c_str());
    // The files are removed as soon as they are read, before any check, so a failing check leaves
    // nothing behind.
    std::remove(tap.c_str());
    std::remove(junit.c_str());
    std::remove(json.c_str());
    const std::string crash_line = std::to_string(crash_after_check_line);
    // The number stays 2 although two tests run at once: it follows the order of registration and
    // not the order in which the tests end.
    EXPECT_NE(t.find("not ok 2 - explained.crash_after_check\n  ---\n  type: SEGV\n  message: "
                     "\"killed by SIGSEGV (after this point); last assertion: 1 == 1\"\n  at:\n"
                     "    file: \"" __FILE__ "\"\n    line: " + crash_line + "\n"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("    line: " + std::to_string(assert_has_place_line) + "\n"), std::string::npos)
        << t;
    // TAP and JSON hold the detail in a quoted string, with each newline written as a backslash
    // and an n. JUnit holds the real line breaks, so its check below looks for them.
    EXPECT_NE(t.find("  detail: \"--- expected\\n+++ got\\n@@ -1,5 +1,5 @@\\n a\\n-B\\n+b\\n"),
              std::string::npos)
        << t;
    EXPECT_NE(j.find("file=\"" __FILE__ "\" line=\"" + crash_line + "\""), std::string::npos) << j;
    EXPECT_NE(j.find("\n--- expected\n+++ got\n@@ -1,5 +1,5 @@\n a\n-B\n+b\n"), std::string::npos)
        << j;
    EXPECT_NE(s.find("\"file\": \"" __FILE__ "\", \"line\": " + crash_line), std::string::npos)
        << s;
    EXPECT_NE(s.find("\"detail\": \"--- expected\\n+++ got\\n@@ -1,5 +1,5 @@\\n a\\n-B\\n+b\\n"),
              std::string::npos)
        << s;
}

// ---- Times ------------------------------------------------------------------------

QK_TEST(quick) {}
// Far apart, so that a loaded machine cannot swap them: under a sanitizer,
// among eight test programs, a test's own fork and exit were seen to cost up
// to 100 ms.
QK_TEST(medium) { usleep(300 * 1000); }
// Three times as long as medium, which leaves 600 ms between the two for a loaded machine to add.
QK_TEST(slow) { usleep(900 * 1000); }
// Registered as quick, slow, medium, an order that sorting by time in either direction would not
// give. The verbose list must keep it, while the list of durations must not.
void timed_suite(t_suite *s) {
    QK_REGISTER(s, quick);
    QK_REGISTER(s, slow);
    QK_REGISTER(s, medium);
    // Shares quick's body under another name but is disabled, so it is reported as skipped and has
    // no time to show.
    suite_register(s, "off", quick)->disabled = 1;
}

Outcome run_timed(const std::vector<const char *> &args) {
    return zqtest::run_captured(args, {}, [](int argc, char **argv) {
        t_qk *qk = (qk_create)("timed");
        qk_add_suite(qk, "timed", timed_suite);
        int result = qk_main(qk, argc, argv);
        std::fflush(nullptr);
        qk_del(qk);
        return result;
    });
}

// Matches a time in brackets, padded with spaces and with three decimals. The figures change from
// run to run, so the tests replace each by [time] and compare only the layout and the order.
const std::regex kTime(R"(\[ *[0-9]+\.[0-9]{3} ms\])");

TEST(Explained, VerboseShowsEachTestsTime) {
    Outcome o = run_timed({"--no-color", "-v"});
    EXPECT_EQ(o.status, 0);
    // Three dots and an s for the disabled test. The skip comes first, then the times, with no
    // line of time for the test that was skipped.
    const std::string expected = ">>>> timed.spec.c ---------------- [Ok !] ...s\n"
                                 "    [SKIP] off -> disabled\n"
                                 "    [time] quick\n"
                                 "    [time] slow\n"
                                 "    [time] medium\n"
                                 "[ ----------END";
    std::string out = std::regex_replace(o.out, kTime, "[time]");
    EXPECT_NE(out.find(expected), std::string::npos) << o.out;
    // Without -v, no times.
    EXPECT_EQ(run_timed({"--no-color"}).out.find(" ms] "), std::string::npos);
}

TEST(Explained, DurationsListsTheSlowestFirst) {
    // With a limit of 2, quick must be left out even though it was registered first.
    Outcome o = run_timed({"--no-color", "--durations", "2"});
    EXPECT_EQ(o.status, 0);
    std::string out = std::regex_replace(o.out, kTime, "[time]");
    const std::string expected = "tests passed (dots), 1 skipped.\n\n"
                                 ">>>> The 2 slowest tests:\n"
                                 "    [time] timed.slow\n"
                                 "    [time] timed.medium\n";
    // The list must be the very last thing printed, so the end of the output is compared and not
    // just searched.
    EXPECT_TRUE(ends_with(out, expected)) << o.out;
    // Checks the spelling with an equals sign too. Ten are asked for but only three tests ran, and
    // the heading gives the number really listed; the disabled one is not among them.
    Outcome all = run_timed({"--no-color", "--durations=10"});
    EXPECT_NE(all.out.find(">>>> The 3 slowest tests:\n"), std::string::npos) << all.out;
    // Zero is refused as a wrong command line. Its status is 2, which sets it apart from the 1 of
    // a run with failed tests.
    Outcome bad = run_timed({"--durations", "0"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--durations needs a number of tests"), std::string::npos) << bad.err;
}

} // namespace
