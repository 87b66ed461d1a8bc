// SPDX-License-Identifier: MIT
// Tests that register themselves: QK_TEST_CASE and its records, the order
// qk_add_cases gives them, tables, fixtures and options, duplicate names,
// and qk_main's warning about QK_TEST functions nothing registers.
#include "child_output.hpp"
#include "qk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using zqtest::Outcome;
using zqtest::read_all;

// Runs `body` in a child with standard output and error captured; its
// result is the child's exit status.
Outcome in_child(int (*body)(int argc, char **argv), std::vector<const char *> args) {
    return zqtest::run_captured(args, {}, body);
}

// "suite.test" of every test of `qk`, in order, one per line.
std::string names(t_qk *qk) {
    // The result is one string, so a single comparison checks the suites' order, the order inside
    // each suite and that nothing extra was added. A root without suites gives an empty string,
    // and so does a suite without tests.
    std::string all;
    for (t_qk_lst_elem *s = qk->suites->elems; s != nullptr; s = s->next) {
        auto *suite = static_cast<t_suite *>(s->data);
        for (t_qk_lst_elem *t = suite->tests->elems; t != nullptr; t = t->next)
            all += std::string(suite->name) + "." + static_cast<t_test *>(t->data)->name + "\n";
    }
    return all;
}

// Looks up a test by both names. A suite of the right name without the test does not end the
// search, so the later suites are still looked at. Gives nullptr when nothing matches; the callers
// that read several fields assert on that first.
t_test *find(t_qk *qk, const char *suite_name, const char *test_name) {
    for (t_qk_lst_elem *s = qk->suites->elems; s != nullptr; s = s->next) {
        auto *suite = static_cast<t_suite *>(s->data);
        if (std::strcmp(suite->name, suite_name) != 0) continue;
        for (t_qk_lst_elem *t = suite->tests->elems; t != nullptr; t = t->next)
            if (std::strcmp(static_cast<t_test *>(t->data)->name, test_name) == 0)
                return static_cast<t_test *>(t->data);
    }
    return nullptr;
}

// Gives the first suite of that name, or nullptr. The suite still belongs to the root, so the
// pointer must not be used after qk_del.
t_suite *find_suite(t_qk *qk, const char *name) {
    for (t_qk_lst_elem *s = qk->suites->elems; s != nullptr; s = s->next)
        if (std::strcmp(static_cast<t_suite *>(s->data)->name, name) == 0)
            return static_cast<t_suite *>(s->data);
    return nullptr;
}

// ---- Records made by hand: the order rules ---------------------------------

void body_a(t_test *) {}
// A second body only so that its address differs from body_a's: the duplicate test tells by the
// pointer which of two records was kept.
void body_b(t_test *) {}
void setup_fn(t_test *) {}
void teardown_fn(t_test *) {}
// The once functions return an int, unlike the per-test set-up and teardown: 0 means success, and
// any test here that wants a failed set-up returns something else.
int once_up(t_suite *) {
    return 0;
}
int once_down(t_suite *) {
    return 0;
}

// The record starts zeroed, so a test made here has no timeout, no expected signal and no fixture
// unless the caller sets one afterwards. Only pointers to the strings are stored in it, which is
// fine for the literals passed here.
t_qk_case test_record(const char *file, int line, const char *suite, const char *name) {
    t_qk_case record{};
    record.kind = QK_CASE_TEST;
    record.file = file;
    record.line = line;
    record.suite = suite;
    record.name = name;
    record.fn = body_a;
    return record;
}

// Sorted by file and then by line, the records read alpha.first (x.c 10), beta.second (20),
// beta.third (30), alpha.last_of_x (40), gamma.fifth (y.c 2), alpha.fourth (5). Suites take the
// place of their first test, hence alpha, beta, gamma, and alpha keeps its x.c tests before the
// one from y.c.
TEST(Cases, FilesInFirstAppearanceOrderThenLinesSuitesByFirstTest) {
    // As a linker may leave them: objects in link order (x.c, then y.c),
    // each object's records in any order.
    t_qk_case records[] = {
        test_record("x.c", 30, "beta", "third"),  test_record("x.c", 10, "alpha", "first"),
        test_record("x.c", 20, "beta", "second"), test_record("y.c", 5, "alpha", "fourth"),
        test_record("y.c", 2, "gamma", "fifth"),  test_record("x.c", 40, "alpha", "last_of_x"),
    };
    // qk_add_cases takes a range of pointers to records, as a linker section would hold them. The
    // null entries at both ends must be passed over and not counted: eight pointers go in and 6
    // comes back.
    std::vector<const t_qk_case *> at;
    at.push_back(nullptr); // an anchor
    for (const t_qk_case &r : records)
        at.push_back(&r);
    at.push_back(nullptr);
    // The parentheses around the name keep a function-like macro from expanding, so this calls the
    // plain function and the root holds only what the test gives it.
    t_qk *qk = (qk_create)("order");
    ASSERT_NE(qk, nullptr);
    EXPECT_EQ(qk_add_cases(qk, at.data(), at.data() + at.size()), 6);
    EXPECT_EQ(names(qk), "alpha.first\nalpha.last_of_x\nalpha.fourth\n"
                         "beta.second\nbeta.third\ngamma.fifth\n");
    qk_del(qk);
}

TEST(Cases, JoinSuitesTheRootHasAlreadyAndAddNothingWithoutRecords) {
    t_qk *qk = (qk_create)("join");
    ASSERT_NE(qk, nullptr);
    // The suite exists before any record is seen. The record naming beta must land in it, which
    // the length of 1 below shows: a second beta would make it 2.
    ASSERT_NE(qk_add_suite(qk, "beta", nullptr), nullptr);
    t_qk_case one = test_record("x.c", 1, "beta", "joined");
    const t_qk_case *at[] = {&one};
    EXPECT_EQ(qk_add_cases(qk, at, at + 1), 1);
    EXPECT_EQ(qk_lst_len(qk->suites), 1u);
    EXPECT_EQ(names(qk), "beta.joined\n");
    // An empty range and a null root both give 0, not the -1 that a duplicate name gives.
    EXPECT_EQ(qk_add_cases(qk, at, at), 0);
    EXPECT_EQ(qk_add_cases(nullptr, at, at + 1), 0);
    qk_del(qk);
}

TEST(Cases, OptionsFixturesAndOnceFunctionsReachTheTests) {
    t_qk_case plain = test_record("f.c", 3, "s", "plain");
    t_qk_case timed = test_record("f.c", 4, "s", "timed");
    // Only this record sets options. The plain one beside it shows that they stay with their own
    // test and do not spread through the suite.
    timed.timeout = 250;
    timed.signal = SIGABRT;
    t_qk_case fixture{};
    fixture.kind = QK_CASE_FIXTURE;
    fixture.file = "f.c";
    fixture.line = 9; // after the tests: it reaches them all the same
    fixture.suite = "s";
    fixture.fn = setup_fn;
    fixture.teardown = teardown_fn;
    t_qk_case once{};
    // A once record fills its own pair of fields, because its functions take the suite and return
    // an int, where a fixture's take the test and return nothing.
    once.kind = QK_CASE_ONCE;
    once.file = "f.c";
    once.line = 10;
    once.suite = "s";
    once.once_setup = once_up;
    once.once_teardown = once_down;
    const t_qk_case *at[] = {&plain, &timed, &fixture, &once};
    t_qk *qk = (qk_create)("options");
    // Four records go in and 2 comes back: the fixture and the once functions change the suite but
    // are not tests, so they are not counted.
    ASSERT_EQ(qk_add_cases(qk, at, at + 4), 2);
    t_test *p = find(qk, "s", "plain");
    t_test *t = find(qk, "s", "timed");
    ASSERT_NE(p, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(p->timeout, 0);
    EXPECT_EQ(p->expected_signum, 0);
    EXPECT_EQ(t->timeout, 250);
    EXPECT_EQ(t->expected_signum, SIGABRT);
    // The fixture is declared once for the suite, yet each test must carry its functions; the body
    // must still be the record's own.
    for (t_test *test : {p, t}) {
        EXPECT_EQ(test->setup, setup_fn);
        EXPECT_EQ(test->teardown, teardown_fn);
        EXPECT_EQ(test->fn, body_a);
    }
    t_suite *suite = find_suite(qk, "s");
    ASSERT_NE(suite, nullptr);
    EXPECT_EQ(suite->once_setup, once_up);
    EXPECT_EQ(suite->once_teardown, once_down);
    qk_del(qk);
}

TEST(Cases, TwoTestsOfASuiteWithOneNameAreAnErrorAndTheSecondIsRefused) {
    t_qk_case first = test_record("a.c", 1, "s", "same");
    // Same suite and same name in another file and with another body. The suite and the name alone
    // make the clash; the file does not set the two apart.
    t_qk_case second = test_record("b.c", 1, "s", "same");
    second.fn = body_b;
    t_qk_case other_suite = test_record("b.c", 2, "t", "same"); // another suite: fine
    const t_qk_case *at[] = {&first, &second, &other_suite};
    t_qk *qk = (qk_create)("dup");
    // Cleared first, so that the EEXIST checked below can only have been set after this point.
    errno = 0;
    // The capture keeps the message about the duplicate out of this program's own output; its text
    // is dropped, not checked.
    testing::internal::CaptureStderr();
    // The result is -1 although two of the three records were added: a duplicate does not stop the
    // ones after it, and t.same is registered all the same.
    EXPECT_EQ(qk_add_cases(qk, at, at + 3), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(names(qk), "s.same\nt.same\n");
    EXPECT_EQ(find(qk, "s", "same")->fn, body_a);
    // The refusal is also counted on the suite itself, so it can be seen there after the call has
    // returned.
    EXPECT_EQ(find_suite(qk, "s")->registration_errors, 1);
    qk_del(qk);
    const t_qk_case *fine[] = {&first, &other_suite};
    qk = (qk_create)("no dup");
    EXPECT_EQ(qk_add_cases(qk, fine, fine + 2), 2);
    qk_del(qk);
}

// ---- Records the macros made: this program's own sections -------------------

struct Row {
    // The name of the row's test. When it is null the row's index stands in, so the second row's
    // test is squares/1.
    const char *name;
    int in;
    int out;
};
const Row kRows[] = {{"zero", 0, 0}, {nullptr, 3, 10}, {"minus_two", -2, 4}}; // row 1 fails

// The order here is the order the report must show, whatever order the
// compiler emits the records in.
QK_TEST_CASE(cases_b, runs_first) {
    QK_ASSERT_INT_EQ(1 + 1, 2);
}
// cases_a appears after cases_b, so a report that sorted suites by name would differ from the
// source order these tests expect.
QK_TEST_CASE(cases_a, comes_second) {
    QK_ASSERT_STR_EQ("x", "x");
}
// The 3 counts from this line down to the assertion in the test below. A line added or removed
// between them must change it too, or the expected place is wrong.
constexpr int kFailLine = __LINE__ + 3;
QK_TEST_CASE(cases_b, fails_with_its_line) {
    int answer = 41;
    QK_ASSERT_INT_EQ(answer, 42);
}
// Makes one test per row, and QK_ROW gives the body its own row. The products are 0, 9 and 4
// against the outputs 0, 10 and 4, so only squares/1 fails.
QK_TEST_CASE_TABLE(cases_a, squares, kRows, name) {
    const Row *row = QK_ROW(Row);
    QK_ASSERT_INT_EQ(row->in * row->in, row->out);
}
// The options after the name set fields of the record. The test passes because it dies of SIGABRT;
// returning normally would not meet what it declares.
QK_TEST_CASE(cases_c, aborts_as_told, .timeout = 3000, .signal = SIGABRT) {
    std::abort();
}
// Used as a set-up function, not as a test. The 7 it stores is what sees_its_fixture looks for in
// the same test's user pointer.
QK_TEST(cases_fixture_setup) {
    test->user = reinterpret_cast<void *>(static_cast<uintptr_t>(7));
}
// Declared between the two tests of cases_c, but it holds for the whole suite, including the test
// above it. The nullptr means there is no teardown.
QK_SUITE_FIXTURE(cases_c, cases_fixture_setup, nullptr);
QK_TEST_CASE(cases_c, sees_its_fixture) {
    QK_ASSERT_UINT_EQ(reinterpret_cast<uintptr_t>(test->user), 7u);
}

// Only this file's suites: other files of this program may declare cases too.
void keep_cases_suites(t_qk *qk) {
    t_qk_lst_elem *s = qk->suites->elems;
    while (s != nullptr) {
        // The next element is read before the current one may be deleted, since its link goes with
        // it.
        t_qk_lst_elem *next = s->next;
        // The 6 is the length of the prefix cases_, so only the start of the name is compared.
        if (std::strncmp(static_cast<t_suite *>(s->data)->name, "cases_", 6) != 0)
            qk_lst_del_elem(qk->suites, s,
                            [](void *item) { suite_del(static_cast<t_suite *>(item)); });
        s = next;
    }
}

TEST(Cases, MacrosRegisterInSourceOrderWithTablesAndOptions) {
    t_qk *qk = (qk_create)("macros");
    // The count is taken before the other files' suites are dropped, so it can only be bounded
    // from below: this file alone gives 8, three of them from the table.
    ASSERT_GE(QK_ADD_CASES(qk), 8);
    keep_cases_suites(qk);
    // fails_with_its_line is declared after comes_second but is listed before it, because it joins
    // cases_b, whose first test came earlier.
    EXPECT_EQ(names(qk), "cases_b.runs_first\ncases_b.fails_with_its_line\n"
                         "cases_a.comes_second\ncases_a.squares/zero\ncases_a.squares/1\n"
                         "cases_a.squares/minus_two\n"
                         "cases_c.aborts_as_told\ncases_c.sees_its_fixture\n");
    t_test *minus = find(qk, "cases_a", "squares/minus_two");
    ASSERT_NE(minus, nullptr);
    // The test's user pointer is the address of the row in the table, not of a copy, so a table
    // must live as long as its tests.
    EXPECT_EQ(minus->user, &kRows[2]);
    t_test *aborts = find(qk, "cases_c", "aborts_as_told");
    ASSERT_NE(aborts, nullptr);
    EXPECT_EQ(aborts->timeout, 3000);
    EXPECT_EQ(aborts->expected_signum, SIGABRT);
    qk_del(qk);
}

int run_cases(int argc, char **argv) {
    t_qk *qk = (qk_create)("cases");
    // 99 is not a status the runs here expect, so a failed registration cannot be taken for failed
    // tests, which give 1.
    if (QK_ADD_CASES(qk) < 0) return 99;
    keep_cases_suites(qk);
    int status = qk_main(qk, argc, argv);
    qk_del(qk);
    return status;
}

TEST(Cases, RegisteredCasesRunThroughQkMain) {
    Outcome o = in_child(run_cases, {"--no-color"});
    EXPECT_EQ(o.status, 1) << o.out;
    // The dot is runs_first and the F is the assertion on answer. The message quotes the source
    // text of both operands and then the value found.
    std::string failure =
        "[FAIL] .F\n    [FAIL] fails_with_its_line -> test_cases.cpp:" + std::to_string(kFailLine) +
        ": answer == 42: got 41";
    EXPECT_NE(o.out.find(">>>> cases_b.spec.c -------------- " + failure), std::string::npos)
        << o.out;
    EXPECT_NE(
        o.out.find(">>>> cases_a.spec.c -------------- [FAIL] ..F.\n    [FAIL] squares/1 -> "),
        std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find(">>>> cases_c.spec.c -------------- [Ok !] ..\n"), std::string::npos)
        << o.out;
    // Two tests fail, in two different suites: 8 less 2 is 6 tests, and only cases_c passes whole,
    // its abort counting as a pass.
    EXPECT_NE(o.out.find("Result: 1/3 test suites passed. 6/8 tests passed"), std::string::npos)
        << o.out;
}

// ---- QK_TEST functions nothing registers -------------------------------------

QK_TEST(cases_registered_body) {}
QK_TEST(cases_fixture_only) {}
// Must stay directly above the function it speaks of: the warning is expected to give the line
// where the test is declared.
constexpr int kForgottenLine = __LINE__ + 1;
QK_TEST(cases_forgotten_body) {
    QK_FAIL("never runs");
}

int run_with_forgotten(int argc, char **argv) {
    t_qk *qk = qk_create("forgetful"); // the macro: the program's records are noted
    t_suite *suite = qk_add_suite(qk, "kept", nullptr);
    // The suite was added without a registration function, so it is filled here by hand and marked
    // as registered.
    suite->registered = 1;
    // Being a set-up is enough to count as used: the test below checks that cases_fixture_only is
    // not named in the warnings.
    suite_set_fixture(suite, cases_fixture_only, nullptr);
    QK_REGISTER(suite, cases_registered_body);
    int status = qk_main(qk, argc, argv);
    qk_del(qk);
    return status;
}

TEST(Cases, QkMainNamesTestFunctionsNothingRegisters) {
    Outcome o = in_child(run_with_forgotten, {"--no-color"});
    // The warnings do not change the verdict: the one registered test passes, and the status stays
    // 0.
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    std::string line = "prog: warning: the test function cases_forgotten_body (" +
                       std::string(__FILE__) + ":" + std::to_string(kForgottenLine) +
                       ") is never registered: it does not run\n";
    EXPECT_NE(o.err.find(line), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("cases_registered_body"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("cases_fixture_only"), std::string::npos) << o.err;
    // Every other QK_TEST of this program is unregistered here too: one
    // line each, and their number in the footer's warning.
    size_t lines = 0;
    // Counts newlines, which equals the number of warnings only while nothing else writes to
    // standard error in this run.
    for (char c : o.err)
        lines += c == '\n';
    EXPECT_GT(lines, 1u);
    std::string footer = ">>>> Warning: " + std::to_string(lines) +
                         " test functions are never registered (named on standard error).\n";
    EXPECT_NE(o.out.find(footer), std::string::npos) << o.out;
    // The plain qk_create knows no records: no warning.
    Outcome plain = in_child(
        [](int argc, char **argv) {
            t_qk *qk = (qk_create)("plain");
            t_suite *suite = qk_add_suite(qk, "kept", nullptr);
            suite->registered = 1;
            QK_REGISTER(suite, cases_registered_body);
            int status = qk_main(qk, argc, argv);
            qk_del(qk);
            return status;
        },
        {"--no-color"});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err, "");
    EXPECT_EQ(plain.out.find("Warning"), std::string::npos) << plain.out;
}

} // namespace

// ---- Once per suite, in the runner ------------------------------------------

namespace once {

int setups = 0; // the runner's: each test's process sees it as the set-up left it
int teardowns = 0;

int set_up(t_suite *) {
    ++setups;
    return 0;
}
// The 3 is not arbitrary to the tests: the failure message must repeat the value the set-up
// returned.
int fail_set_up(t_suite *) {
    ++setups;
    return 3;
}
// Prints the counters as the runner holds them. The increments made in the tests' own processes do
// not come back, so setups is still 1 here after three tests.
int tear_down(t_suite *suite) {
    ++teardowns;
    std::fprintf(stderr, "%s: setups=%d teardowns=%d\n", suite->name, setups, teardowns);
    return 0;
}

QK_TEST(sees_the_set_up) {
    QK_ASSERT_INT_EQ(setups, 1);
    QK_ASSERT_INT_EQ(teardowns, 0);
    ++setups; // its own copy: the next test still sees 1
}
QK_TEST(must_not_run) {
    std::fprintf(stderr, "must_not_run ran\n");
}

int run(int argc, char **argv, t_suite_once_fn *setup) {
    t_qk *qk = (qk_create)("once");
    t_suite *suite = qk_add_suite(qk, "shared", nullptr);
    suite->registered = 1;
    suite_set_once(suite, setup, tear_down);
    // The set-up chosen also decides the tests: three that check the counters when it succeeds,
    // one that must not start when it fails.
    if (setup == set_up) {
        for (const char *name : {"one", "two", "three"})
            suite_register(suite, name, sees_the_set_up);
    } else {
        suite_register(suite, "skipped_by_set_up", must_not_run);
    }
    int status = qk_main(qk, argc, argv);
    qk_del(qk);
    return status;
}

} // namespace once

TEST(Cases, OnceSetUpRunsInTheRunnerBeforeTheTestsAndTearDownAfter) {
    // One test at a time and several at once must give the same report and a single set-up and
    // teardown.
    for (const char *jobs : {"1", "4"}) {
        Outcome o =
            in_child([](int argc, char **argv) { return once::run(argc, argv, once::set_up); },
                     {"--no-color", "-j", jobs});
        EXPECT_EQ(o.status, 0) << jobs << "\n" << o.out;
        EXPECT_NE(o.out.find("[Ok !] ...\n"), std::string::npos) << o.out;
        EXPECT_EQ(o.err, "shared: setups=1 teardowns=1\n") << jobs;
    }
}

TEST(Cases, AFailedOnceSetUpFailsTheSuitesTestsWithoutRunningThem) {
    for (const char *jobs : {"1", "4"}) {
        Outcome o =
            in_child([](int argc, char **argv) { return once::run(argc, argv, once::fail_set_up); },
                     {"--no-color", "-j", jobs});
        EXPECT_EQ(o.status, 1) << jobs;
        // The suite's test counts as failed though its body did not run, and its message gives the
        // set-up as the reason.
        EXPECT_NE(o.out.find("[FAIL] F\n    [FAIL] skipped_by_set_up -> the suite's set-up failed "
                             "(it returned 3)\n"),
                  std::string::npos)
            << o.out;
        EXPECT_EQ(o.err, "") << jobs; // neither the body nor the teardown ran
    }
}

TEST(Cases, SuiteExecRunsTheOnceFunctionsAroundTheTests) {
    for (t_suite_once_fn *setup : {once::set_up, once::fail_set_up}) {
        // This test calls suite_exec from its own process, so the counters keep the values of the
        // previous pass and must be reset for each set-up.
        once::setups = 0;
        once::teardowns = 0;
        t_suite *suite = suite_create("alone", nullptr);
        suite->registered = 1;
        suite_set_once(suite, setup, once::tear_down);
        suite_register(suite, "one", once::sees_the_set_up);
        suite_register(suite, "two", once::sees_the_set_up);
        // suite_exec takes a list element, not a suite. This suite belongs to no root, so the
        // element is made by hand and frees the suite with itself at the end of the pass.
        t_qk_lst_elem *elem = qk_lst_create_elem(suite);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        suite_exec(elem);
        testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        bool ok = setup == once::set_up;
        EXPECT_EQ(once::setups, 1);
        EXPECT_EQ(once::teardowns, ok ? 1 : 0);
        // With the failed set-up both tests count as failed, and the teardown is left out as well.
        EXPECT_EQ(suite_count_failed_tests(suite), ok ? 0u : 2u);
        EXPECT_EQ(err, ok ? "alone: setups=1 teardowns=1\n" : "");
        qk_lstelem_del(elem, [](void *item) { suite_del(static_cast<t_suite *>(item)); });
    }
}
