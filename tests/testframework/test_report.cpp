// SPDX-License-Identifier: MIT
// The console report, byte for byte with its colour sequences: header,
// legend, one line per suite (name field, verdict, marks, first failure),
// footer with totals, and qk_exec's result. Real tests run behind it.
#include "capture.hpp"
#include "qk.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Macros and not constants, because the expected texts are built by joining adjacent string
// literals, which variables cannot take part in.
#define Y "\x1b[33m"
#define C "\x1b[36;1m"
#define G "\x1b[32;1m"
#define R "\x1b[31;1m"
#define Z "\x1b[0m"

// The title's name is the one given to qk_create. A notes line follows this text only when desc is
// set, so it is not part of the constant.
const std::string kHeaderStart = "\n--\n\n" C ">>>> Tests for fixture" Z "\n"
                                 "Source: https://zq.example.org/qk\n"
                                 "Legend: (" G "." Z ") Ok / (" R "F" Z ") Fail / (" R "S" Z
                                 ") Segfault / (" R "B" Z ") Bus error / (" R "T" Z
                                 ") Timeout / (" R "A" Z ") Abort / (" Y "s" Z ") Skipped\n\n";
const std::string kStart = "[ " C "-------STARTING ALL UNIT TESTS-------" Z " ]\n";
const std::string kEnd = "[ " C "----------END OF UNIT TESTS----------" Z " ]\n\n";

// 80 and 81 characters.
const char kMsg80[] = "0123456789abcdefghij0123456789abcdefghij0123456789abcdefghij0123456789abcdefghij";
// Only the final X differs from kMsg80, so the shortened message must read exactly as kMsg80
// followed by "...".
const char kMsg81[] = "0123456789abcdefghij0123456789abcdefghij0123456789abcdefghij0123456789abcdefghijX";
// sizeof counts the terminating NUL, hence one more than each length.
static_assert(sizeof kMsg80 == 81 && sizeof kMsg81 == 82);

QK_TEST(passes) { QK_ASSERT(true); }
QK_TEST(segfaults) { raise(SIGSEGV); }
QK_TEST(aborts) { std::abort(); }
QK_TEST(bus_error) { raise(SIGBUS); }
// pause returns once a signal handler has run, so the loop keeps the test from ever ending by
// itself.
QK_TEST(sleeps_forever) {
    for (;;) pause();
}
QK_TEST(expects_abort) {
    QK_EXPECT_SIGNAL(SIGABRT);
    std::abort();
}
// Returns normally although a signal was announced, which has to count as a plain failure.
QK_TEST(expects_abort_in_vain) { QK_EXPECT_SIGNAL(SIGABRT); }
// A zero exit status is not enough to pass: the process ends before the test function returns, and
// the report must show F.
QK_TEST(exits_early) { std::exit(0); }
// A failure's place comes before its text, outside the 80 characters.
constexpr int kLine80 = __LINE__ + 1;
// This test and the next must stay on adjacent lines directly below kLine80, as kAt80 and kAt81
// are worked out from that one constant.
QK_TEST(message_of_80) { QK_ASSERT_MSG(false, kMsg80); }
QK_TEST(message_of_81) { QK_ASSERT_MSG(false, kMsg81); }
const std::string kAt80 = "test_report.cpp:" + std::to_string(kLine80) + ": ";
const std::string kAt81 = "test_report.cpp:" + std::to_string(kLine80 + 1) + ": ";
QK_TEST(other_failure) { QK_ASSERT_MSG(false, "not shown: only the first failure is"); }
// The assertion sits three lines below this one. Adding or removing a line in between breaks the
// expected place.
constexpr int kBadSumLine = __LINE__ + 3;
QK_TEST(bad_sum) {
    int one = 1;
    QK_ASSERT(one + one == 3);
}
// Fails the test without giving a text, which the report replaces with "(no message)".
QK_TEST(silent_failure) { test_fail(test); }
// One piece of output is flushed and the other left in the stdio buffer, so both the direct write
// and a later flush must be kept out of the report.
QK_TEST(noisy) {
    std::printf("noise that must not reach the report\n");
    std::fflush(stdout);
    std::printf("and unflushed noise");
}

// The same function is registered twice: a test is known by its registered name, not by its
// function.
void passing(t_suite *s) {
    suite_register(s, "first", passes);
    suite_register(s, "second", passes);
}
void crashing(t_suite *s) {
    suite_register(s, "segfaults", segfaults);
    suite_register(s, "aborts", aborts);
    suite_register(s, "bus_error", bus_error);
}
void signalling(t_suite *s) {
    // suite_register returns the new test, so its limit can be set in place. The value is in
    // milliseconds, as the expected "timed out after 100 ms" shows.
    suite_register(s, "sleeps_forever", sleeps_forever)->timeout = 100;
    suite_register(s, "expects_abort", expects_abort);
    suite_register(s, "expects_abort_in_vain", expects_abort_in_vain);
    suite_register(s, "exits_early", exits_early);
}
void with_80(t_suite *s) { suite_register(s, "message_of_80", message_of_80); }
void with_81(t_suite *s) {
    suite_register(s, "message_of_81", message_of_81);
    // Adds a second F to the marks, while its message must stay out of the line.
    suite_register(s, "other_failure", other_failure);
}
void conditions(t_suite *s) {
    suite_register(s, "fine", passes);
    suite_register(s, "bad_sum", bad_sum);
}
void silent(t_suite *s) { suite_register(s, "silent_failure", silent_failure); }
void empty(t_suite *) {}
void noisy_suite(t_suite *s) { suite_register(s, "noisy", noisy); }

struct Report {
    std::string out;
    int result;
};

Report run(t_qk *qk) {
    zqtest::Captured c = zqtest::capture_stdout([&] { return qk_exec(qk); });
    return {c.out, c.result};
}

TEST(Report, GoldenRunWithEveryKindOfEnd) {
    t_qk *qk = qk_create("fixture");
    qk->desc = "golden run";
    qk_add_suite(qk, "passing", passing);                                 // 7 characters
    // The name field holds 29 characters and ".spec.c" takes 7. A name of 21 leaves room for just
    // the space, one of 22 fills the field, and one of 40 is cut before the suffix begins.
    qk_add_suite(qk, "crashes_in_order_21ch", crashing);                  // 21
    qk_add_suite(qk, "signals_and_timeouts22", signalling);               // 22
    qk_add_suite(qk, "a_suite_name_of_exactly_forty_characters", with_80); // 40
    qk_add_suite(qk, "msg81", with_81);
    qk_add_suite(qk, "conditions", conditions);
    qk_add_suite(qk, "no_message", silent);
    qk_add_suite(qk, "empty", empty);
    qk_add_suite(qk, "noisy", noisy_suite);

    // Marks follow registration order, and the text after them belongs to the first failing test.
    // In the signals suite that is T for the timeout, a dot for the expected abort, then F for the
    // missing abort and F for the early exit.
    const std::string expected =
        kHeaderStart + "Notes: golden run\n\n" + kStart +
        Y ">>>> " Z "passing.spec.c -------------- " G "[Ok !]" Z " " G "." Z G "." Z "\n"
        Y ">>>> " Z "crashes_in_order_21ch.spec.c  " R "[FAIL]" Z " " R "S" Z R "A" Z R "B" Z
        R " [SEGV] segfaults -> killed by SIGSEGV" Z "\n"
        Y ">>>> " Z "signals_and_timeouts22.spec.c " R "[FAIL]" Z " " R "T" Z G "." Z R "F" Z R "F" Z
        R " [TIME] sleeps_forever -> timed out after 100 ms" Z "\n"
        Y ">>>> " Z "a_suite_name_of_exactly_forty " R "[FAIL]" Z " " R "F" Z
        R " [FAIL] message_of_80 -> " + kAt80 + std::string(kMsg80) + Z "\n"
        Y ">>>> " Z "msg81.spec.c ---------------- " R "[FAIL]" Z " " R "F" Z R "F" Z
        R " [FAIL] message_of_81 -> " + kAt81 + std::string(kMsg80) + "..." Z "\n"
        Y ">>>> " Z "conditions.spec.c ----------- " R "[FAIL]" Z " " G "." Z R "F" Z
        R " [FAIL] bad_sum -> test_report.cpp:" + std::to_string(kBadSumLine) +
        ": one + one == 3" Z "\n"
        Y ">>>> " Z "no_message.spec.c ----------- " R "[FAIL]" Z " " R "F" Z
        R " [FAIL] silent_failure -> (no message)" Z "\n"
        Y ">>>> " Z "empty.spec.c ---------------- [????] \n"
        Y ">>>> " Z "noisy.spec.c ---------------- " G "[Ok !]" Z " " G "." Z "\n" +
        kEnd +
        R ">>>> Result: 3/9 test suites passed. 5/16 tests passed (dots)." Z "\n\n";

    Report report = run(qk);
    EXPECT_EQ(report.out, expected);
    // The result is 1 although 11 tests failed: it tells that something failed, not how much.
    EXPECT_EQ(report.result, 1);
    // The suites hold 2+3+4+1+2+2+1+0+1 = 16 tests. Five pass: two in passing and one each in
    // signalling, conditions and noisy.
    EXPECT_EQ(qk_count_tests(qk), 16u);
    EXPECT_EQ(qk_count_failed_tests(qk), 11u);
    // The three suites not counted are passing, empty and noisy; a suite without tests does not
    // count as failed.
    EXPECT_EQ(qk_count_failed_suites(qk), 6u);
    qk_del(qk);
}

TEST(Report, GreenRunWithoutNotesReturnsZero) {
    t_qk *qk = qk_create("fixture");
    qk_add_suite(qk, "passing", passing);
    // The empty suite still adds to both suite totals, giving 2/2, but nothing to the test totals.
    qk_add_suite(qk, "empty", empty);
    const std::string expected =
        kHeaderStart + kStart +
        Y ">>>> " Z "passing.spec.c -------------- " G "[Ok !]" Z " " G "." Z G "." Z "\n"
        Y ">>>> " Z "empty.spec.c ---------------- [????] \n" +
        kEnd + G ">>>> Result: 2/2 test suites passed. 2/2 tests passed (dots)." Z "\n\n";
    Report report = run(qk);
    EXPECT_EQ(report.out, expected);
    EXPECT_EQ(report.result, 0);
    qk_del(qk);
}

TEST(Report, NoSuitesIsAGreenRun) {
    t_qk *qk = qk_create("fixture");
    Report report = run(qk);
    EXPECT_EQ(report.out, kHeaderStart + kStart + kEnd +
                              G ">>>> Result: 0/0 test suites passed. 0/0 tests passed (dots)." Z
                                "\n\n");
    EXPECT_EQ(report.result, 0);
    qk_del(qk);
}

// qk_exec_suites and suite_exec take the road of every run: a suite's
// once-per-suite set-up and tear-down included, the same line printed.
int g_prepared = 0; // set by the once-per-suite set-up, in the runner's process
int g_torn_down = 0;
QK_TEST(sees_the_suites_set_up) {
    QK_ASSERT_INT_EQ(g_prepared, 1);
}
void prepared(t_suite *s) {
    QK_REGISTER(s, sees_the_suites_set_up);
    // The comma operator makes each lambda store 1 and then return 0. They capture nothing, so
    // they can convert to plain function pointers.
    suite_set_once(
        s, [](t_suite *) { return g_prepared = 1, 0; },
        [](t_suite *) { return g_torn_down = 1, 0; });
}

TEST(Report, SuiteExecAndQkExecSuitesRunTheSuiteAsQkExecDoes) {
    const std::string line = Y ">>>> " Z "prepared.spec.c ------------- " G "[Ok !]" Z " " G "." Z
                             "\n";
    for (bool whole_root : {true, false}) {
        // Cleared for each round, or the second would pass on values left by the first.
        g_prepared = g_torn_down = 0;
        t_qk *qk = qk_create("fixture");
        QK_ADD_SUITE(qk, prepared);
        zqtest::Captured c = zqtest::capture_stdout([&] {
            if (whole_root)
                qk_exec_suites(qk);
            else
                suite_exec(qk->suites->elems);
            return 0;
        });
        // Compared as a whole, so neither call may print the header, the start and end lines or
        // the totals.
        EXPECT_EQ(c.out, line) << (whole_root ? "qk_exec_suites" : "suite_exec");
        // Read in this process, so a tear-down run only in a child process would leave it at 0.
        EXPECT_EQ(g_torn_down, 1);
        qk_del(qk);
    }
}

TEST(Report, NameFieldIsAlways29Characters) {
    struct Row {
        std::string name;
        std::string field;
    };
    // For "abcdefg" the field is 7 characters of name, 7 of suffix, a space and 14 dashes, 29 in
    // all. At 23 characters the suffix loses its last letter. The name of 20000 shows that length
    // does not matter beyond the cut.
    const Row rows[] = {
        {"", ".spec.c ---------------------"},
        {"a", "a.spec.c --------------------"},
        {"abcdefg", "abcdefg.spec.c --------------"},
        {"abcdefghijklmnopqrst", "abcdefghijklmnopqrst.spec.c -"},
        {"abcdefghijklmnopqrstu", "abcdefghijklmnopqrstu.spec.c "},
        {"abcdefghijklmnopqrstuv", "abcdefghijklmnopqrstuv.spec.c"},
        {"abcdefghijklmnopqrstuvw", "abcdefghijklmnopqrstuvw.spec."},
        {"abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz012"},
        {std::string(20000, 'n'), std::string(29, 'n')},
    };
    for (const Row &row : rows) {
        ASSERT_EQ(row.field.size(), 29u);
        t_qk *qk = qk_create("fixture");
        qk_add_suite(qk, row.name.c_str(), empty);
        std::string out = run(qk).out;
        // The field has a fixed width, so the verdict starts in the same column for every name.
        std::string line = Y ">>>> " Z + row.field + " [????] \n";
        EXPECT_NE(out.find(line), std::string::npos) << "name of " << row.name.size();
        qk_del(qk);
    }
}

TEST(Report, MarksFollowTheFailureTable) {
    struct Row {
        int is_fail;
        int sig;
        int timed_out;
        const char *type;
        const char *mark;
    };
    // is_fail decides first: a signal on a passing test changes nothing. SIGALRM counts as a
    // timeout only with timed_out set, and signals without a mark of their own, such as SIGFPE or
    // the number 12345, fall back to FAIL.
    const Row rows[] = {
        {0, 0, 0, "OK !", G "." Z},       {0, SIGSEGV, 0, "OK !", G "." Z},
        {1, 0, 0, "FAIL", R "F" Z},       {1, SIGSEGV, 0, "SEGV", R "S" Z},
        {1, SIGBUS, 0, "BUS!", R "B" Z},  {1, SIGALRM, 1, "TIME", R "T" Z},
        {1, SIGALRM, 0, "FAIL", R "F" Z}, {1, SIGABRT, 0, "ABRT", R "A" Z},
        {1, SIGFPE, 0, "FAIL", R "F" Z},  {1, 12345, 0, "FAIL", R "F" Z},
    };
    for (const Row &row : rows) {
        // The null function is never run; the outcome is written into the fields by hand.
        t_test *test = test_create("t", nullptr);
        test->is_fail = row.is_fail;
        test->sig = row.sig;
        test->timed_out = row.timed_out;
        char *type = test_get_failure_type(test);
        EXPECT_STREQ(type, row.type);
        // The caller owns the returned text and has to free it.
        std::free(type);
        t_qk_lst_elem *elem = qk_lst_create_elem(test);
        zqtest::Captured c = zqtest::capture_stdout([&] {
            test_print(elem);
            return 0;
        });
        EXPECT_EQ(c.out, row.mark) << row.sig;
        // Passing test_del releases the test along with the element that holds it.
        qk_lstelem_del(elem, test_del);
    }
}

constexpr int kSeeBelowLine = __LINE__ + 3;
QK_TEST(prints_then_fails) {
    // The output ends without a newline, yet the closing "---- end of shown ----" must start on
    // its own line.
    std::printf("line one\nline two");
    QK_ASSERT_MSG(false, "see below");
}
void debug_suite(t_suite *s) {
    // Runs the same function as "shown" but without the debug flag, so its output must stay
    // hidden. The third test has the flag but passes, and stays hidden too.
    suite_register(s, "quiet_failure", prints_then_fails);
    suite_register(s, "shown", prints_then_fails)->debug = QK_DEBUG_OUTPUT;
    suite_register(s, "passes", noisy)->debug = QK_DEBUG_OUTPUT;
}

TEST(Report, DebugShowsAFailedTestsOutputAfterTheSuiteLine) {
    t_qk *qk = qk_create("fixture");
    qk_add_suite(qk, "debug", debug_suite);
    std::string out = run(qk).out;
    // The closing "[ " begins the end-of-run line. Having it directly after the block proves that
    // no other test's output follows.
    const std::string expected =
        Y ">>>> " Z "debug.spec.c ---------------- " R "[FAIL]" Z " " R "F" Z R "F" Z G "." Z
        R " [FAIL] quiet_failure -> test_report.cpp:" + std::to_string(kSeeBelowLine) +
        ": see below" Z "\n"
        "---- standard output of shown ----\nline one\nline two\n---- end of shown ----\n"
        "[ ";
    EXPECT_NE(out.find(expected), std::string::npos) << out;
    qk_del(qk);
}

TEST(IsEmptyFile, TellsEmptyFromNotAndFromUnreadable) {
    // mkstemp writes the chosen name over the X characters, so this must be a writable array.
    char path[] = "/tmp/qk-empty-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(qk_isemptyfile(path), 1);
    // write bypasses stdio buffering, so the byte already counts when the file is looked up by
    // path.
    ASSERT_EQ(write(fd, "x", 1), 1);
    EXPECT_EQ(qk_isemptyfile(path), 0);
    close(fd);
    unlink(path);
    // Once unlinked, the path names nothing. That, a directory and a null path all give -1, so
    // callers must not treat the result as a plain true or false.
    EXPECT_EQ(qk_isemptyfile(path), -1);
    EXPECT_EQ(qk_isemptyfile("/tmp"), -1);
    EXPECT_EQ(qk_isemptyfile(nullptr), -1);
}

TEST(Registration, SuiteOwnsWhatItAcceptsAndReleasesWhatItCannot) {
    // A null name is stored as an empty string.
    t_suite *suite = suite_create(nullptr, nullptr);
    ASSERT_NE(suite, nullptr);
    EXPECT_STREQ(suite->name, "");
    EXPECT_EQ(suite_add_test(suite, test_create("a", passes)), 0);
    EXPECT_NE(suite_register(suite, "b", passes), nullptr);
    EXPECT_EQ(suite_add_test(suite, nullptr), -1);
    // A refused test is released by the call itself, so the caller must not use or free it
    // afterwards.
    EXPECT_EQ(suite_add_test(nullptr, test_create("released", passes)), -1); // no leak
    EXPECT_EQ(suite_count_tests(suite), 2u);
    EXPECT_EQ(suite_filter_failed(suite), 0);
    // Index 1 is "b", the second one registered. Setting the flag by hand gives a failed test
    // without running anything.
    static_cast<t_test *>(qk_lst_get(suite->tests, 1)->data)->is_fail = 1;
    EXPECT_EQ(suite_count_failed_tests(suite), 1u);
    EXPECT_EQ(suite_filter_failed(suite), 1);
    // Also releases both accepted tests, which the suite has owned since they were added.
    suite_del(suite);
}

} // namespace
