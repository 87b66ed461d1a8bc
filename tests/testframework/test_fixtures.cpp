// SPDX-License-Identifier: MIT
// Fixtures (per-suite setup and teardown in the test's process) and the
// short registration forms (function names as test names, user pointers).
#include "capture.hpp"
#include "qk.h"
#include "ran_test.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using zqtest::exec_test;
using zqtest::Ran;

// Builds a test record, attaches the two hooks and hands it to exec_test. The Ran that comes back
// gives the record, the message and the captured output. The expectations on output() below use
// the default mode; the in-process run checks the message alone.
Ran run(t_test_fn *fn, t_test_fn *setup, t_test_fn *teardown, int debug = QK_DEBUG_OUTPUT) {
    t_test *test = test_create("t", fn);
    test->debug = debug;
    test->setup = setup;
    test->teardown = teardown;
    return exec_test(test);
}

// ---- Fixtures ---------------------------------------------------------------

QK_TEST(setup_prints) {
    std::printf("setup\n");
}
QK_TEST(teardown_prints) {
    std::printf("teardown\n");
}
QK_TEST(setup_fails) {
    QK_ASSERT_MSG(false, "setup failed");
}
// The last printf shows that a failed assertion ends the body: its text is missing from the output
// expected below, while the teardown's line is there.
QK_TEST(body_fails) {
    std::printf("body\n");
    QK_ASSERT_MSG(false, "body failed");
    std::printf("not reached\n");
}
QK_TEST(body_passes) {
    std::printf("body\n");
}
QK_TEST(body_crashes) {
    std::printf("body\n");
    std::abort();
}

TEST(Fixtures, TeardownRunsAfterTheBodyAndAfterAFailedAssertion) {
    Ran passed = run(body_passes, setup_prints, teardown_prints);
    EXPECT_EQ(passed.t()->is_fail, 0);
    Ran failed = run(body_fails, setup_prints, teardown_prints);
    EXPECT_EQ(failed.msg(), "body failed");
    EXPECT_EQ(failed.output(), "setup\nbody\nteardown\n");
    Ran crashed = run(body_crashes, setup_prints, teardown_prints);
    EXPECT_EQ(crashed.output(), "setup\nbody\n") << "a crash ends the process: no teardown";
    Ran no_setup = run(body_fails, setup_fails, teardown_prints);
    EXPECT_EQ(no_setup.msg(), "setup failed");
    EXPECT_EQ(no_setup.output(), "") << "neither the body nor the teardown after a failed setup";
    Ran in_process = run(body_fails, setup_prints, teardown_prints, QK_DEBUG_INPROCESS);
    EXPECT_EQ(in_process.msg(), "body failed");
}

// Used as the teardown after body_passes, so the captured text it compares holds the setup's line
// and then the body's.
QK_TEST(teardown_checks_output) {
    QK_ASSERT_OUTPUT_EQ("setup\nbody\n");
}

// A table-driven suite: the registration function gets the table.
struct Case {
    const char *name;
    int value;
};
// The value 3 in the last row breaks the check c->value < 3, so the table yields two passes and
// one failure.
const Case kCases[] = {{"one", 1}, {"two", 2}, {"three", 3}};

// Passes for values below 3, whatever the name says: 1 and 2 pass, and 3 fails with "c->value < 3:
// got 3".
QK_TEST(value_is_positive) {
    const Case *c = static_cast<const Case *>(test->user);
    QK_ASSERT_INT_LT(c->value, 3);
}
// The user pointer carries no length, so the bound 3 has to match the number of rows in kCases. A
// test receives the address of its own row, which stays valid because kCases has static storage.
void table(t_suite *suite, void *user) {
    auto *cases = static_cast<const Case *>(user);
    for (size_t i = 0; i < 3; ++i)
        suite_register_with(suite, cases[i].name, value_is_positive, const_cast<Case *>(&cases[i]));
}
QK_TEST(uses_suite_pointer) {
    QK_ASSERT_STR_EQ(static_cast<const char *>(test->user), "shared");
}
void named_once(t_suite *suite) {
    QK_REGISTER(suite, body_passes); // before the fixture: it still applies
    suite_set_fixture(suite, setup_prints, teardown_checks_output);
}
void with_pointer(t_suite *suite, void *) {
    QK_REGISTER(suite, uses_suite_pointer);
}

TEST(Registration, FunctionNamesUserPointersAndSuiteFixtures) {
    t_qk *qk = qk_create("registration");
    QK_ADD_SUITE_WITH(qk, table, const_cast<Case *>(kCases));
    QK_ADD_SUITE(qk, named_once);
    qk_add_suite_with(qk, "with_pointer", with_pointer, const_cast<char *>("shared"));
    std::string out = zqtest::capture_stdout([&] { return qk_exec(qk); }).out;
    auto *first = static_cast<t_suite *>(qk->suites->elems->data);
    EXPECT_STREQ(first->name, "table");
    auto *named = static_cast<t_suite *>(qk->suites->elems->next->data);
    auto *test = static_cast<t_test *>(named->tests->elems->data);
    EXPECT_STREQ(test->name, "body_passes");
    EXPECT_EQ(test->is_fail, 0) << (test->msg ? test->msg : "");
    EXPECT_NE(out.find("[FAIL] three -> test_fixtures.cpp:"), std::string::npos) << out;
    EXPECT_NE(out.find("c->value < 3: got 3"), std::string::npos) << out;
    // The table suite gives 2 of 3, and the other two suites give one passing test apiece: 4 of 5
    // tests, 2 of 3 suites.
    EXPECT_NE(out.find("Result: 2/3 test suites passed. 4/5 tests passed"), std::string::npos)
        << out;
    qk_del(qk);
}

} // namespace
