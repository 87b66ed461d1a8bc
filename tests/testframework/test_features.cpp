// SPDX-License-Identifier: MIT
// Test features: an expected exit status, skipping with a reason, disabled
// tests, and the float comparison in ULPs; how the runner judges each and
// how the report, TAP and JUnit show a skipped test.
#include "child_output.hpp"
#include "missing_tool.hpp"
#include "qk.h"
#include "ran_test.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using zqtest::exec_test;
using zqtest::Ran;

// ---- Bodies -----------------------------------------------------------------

QK_TEST(exits_3_as_expected) {
    QK_EXPECT_EXIT(3);
    std::exit(3);
}
QK_TEST(expects_3_exits_1) {
    QK_EXPECT_EXIT(3);
    std::exit(1);
}
QK_TEST(expects_0_underscore_exits_0) {
    // _exit skips the atexit handlers and the stdio flush, so the runner has only the exit status
    // to judge by, and 0 must count as the expected end.
    QK_EXPECT_EXIT(0);
    _exit(0);
}
// An expected exit that never comes is a failure even though no check failed: the message ends
// with "but the test returned".
QK_TEST(expects_3_returns) {
    QK_EXPECT_EXIT(3);
}
QK_TEST(expects_3_segfaults) {
    QK_EXPECT_EXIT(3);
    raise(SIGSEGV);
}
QK_TEST(exit_replaced_by_signal) {
    // The later expectation replaces the earlier one, so the abort passes. The case still expects
    // sig to be SIGABRT, since a signal is recorded even when it was wanted.
    QK_EXPECT_EXIT(3);
    QK_EXPECT_SIGNAL(SIGABRT);
    std::abort();
}
QK_TEST(signal_replaced_by_exit) {
    QK_EXPECT_SIGNAL(SIGABRT);
    QK_EXPECT_EXIT(4);
    std::exit(4);
}
// Has no expectation of its own. Three cases share it and set the fields from outside: {1, 2}
// passes, {1, 5} fails on the wrong status, and {} fails because no exit was expected.
QK_TEST(just_exits_2) {
    std::exit(2);
}
QK_TEST(skips) {
    QK_SKIP("needs a network");
    // Reached only if QK_SKIP returned to the body; the failure would then break the cases that
    // want is_fail 0.
    QK_FAIL("a skipped test goes no further");
}
// A skip must not hide a failure already recorded: the case wants is_fail 1 and skipped 0.
QK_TEST(fails_then_skips) {
    QK_EXPECT_INT_EQ(1, 2);
    QK_SKIP("too late");
}
QK_TEST(skips_expecting_a_signal) {
    // Still pending when the body skips; the skip wins, and the missing signal is not held against
    // the test.
    QK_EXPECT_SIGNAL(SIGABRT);
    QK_SKIP("not here");
}
// Serves as a teardown, not as a test body. Its line in the kept output proves that a skip still
// runs the teardown.
QK_TEST(teardown_says_so) {
    std::printf("teardown ran\n");
}
QK_TEST(must_not_run) {
    QK_FAIL("a disabled test ran");
}

// ---- The runner's verdicts ------------------------------------------------------

struct Setup {
    // The case table fills these by position, so the order of the fields matters: {0, 0, 1} means
    // disabled, and {1, 5} means exit status 5 is expected.
    int expects_exit = 0;
    int exit_status = 0;
    int disabled = 0;
    int debug = QK_DEBUG_OFF;
    t_test_fn *teardown = nullptr;
};

// One row holds what to run, how to configure it, and the verdict wanted. The name also becomes
// the gtest parameter name, so it must be unique and use only letters, digits and underscores.
struct Case {
    const char *name;
    t_test_fn *fn;
    Setup setup;
    int is_fail;
    int skipped;
    int sig;
    const char *msg;    // exact; nullptr for none
    const char *type;   // test_get_failure_type
    const char *output; // part of the kept output, or nullptr
};

const Case kCases[] = {
    {"exits_3_as_expected", exits_3_as_expected, {}, 0, 0, 0, nullptr, "OK !", nullptr},
    {"expects_3_exits_1",
     expects_3_exits_1,
     {},
     1,
     0,
     0,
     "expected exit status 3, exited with status 1",
     "FAIL",
     nullptr},
    {"expects_0_underscore_exits_0",
     expects_0_underscore_exits_0,
     {},
     0,
     0,
     0,
     nullptr,
     "OK !",
     nullptr},
    {"expects_3_returns",
     expects_3_returns,
     {},
     1,
     0,
     0,
     "expected exit status 3, but the test returned",
     "FAIL",
     nullptr},
    {"expects_3_segfaults",
     expects_3_segfaults,
     {},
     1,
     0,
     SIGSEGV,
     "expected exit status 3, killed by SIGSEGV",
     "SEGV",
     nullptr},
    {"exit_replaced_by_signal",
     exit_replaced_by_signal,
     {},
     0,
     0,
     SIGABRT,
     nullptr,
     "OK !",
     nullptr},
    {"signal_replaced_by_exit", signal_replaced_by_exit, {}, 0, 0, 0, nullptr, "OK !", nullptr},
    {"exit_expected_at_registration", just_exits_2, {1, 2}, 0, 0, 0, nullptr, "OK !", nullptr},
    {"other_exit_expected_at_registration",
     just_exits_2,
     {1, 5},
     1,
     0,
     0,
     "expected exit status 5, exited with status 2",
     "FAIL",
     nullptr},
    {"exit_not_expected",
     just_exits_2,
     {},
     1,
     0,
     0,
     "exited with status 2 before the end of the test",
     "FAIL",
     nullptr},
    {"skips", skips, {}, 0, 1, 0, "needs a network", "SKIP", nullptr},
    {"fails_then_skips", fails_then_skips, {}, 1, 0, 0, nullptr, "FAIL", nullptr},
    {"skips_expecting_a_signal",
     skips_expecting_a_signal,
     {},
     0,
     1,
     0,
     "not here",
     "SKIP",
     nullptr},
    {"skip_runs_the_teardown",
     skips,
     {0, 0, 0, QK_DEBUG_OUTPUT, teardown_says_so},
     0,
     1,
     0,
     "needs a network",
     "SKIP",
     "teardown ran\n"},
    {"disabled", must_not_run, {0, 0, 1}, 0, 1, 0, "disabled", "SKIP", nullptr},
    {"skips_in_process",
     skips,
     {0, 0, 0, QK_DEBUG_INPROCESS},
     0,
     1,
     0,
     "needs a network",
     "SKIP",
     nullptr},
    {"expects_3_returns_in_process",
     expects_3_returns,
     {0, 0, 0, QK_DEBUG_INPROCESS},
     1,
     0,
     0,
     "expected exit status 3, but the test returned",
     "FAIL",
     nullptr},
};

// gtest finds this by argument-dependent lookup and prints the row's name on failure instead of a
// dump of its bytes.
void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

class FeatureCase : public ::testing::TestWithParam<Case> {};

TEST_P(FeatureCase, EndsAsExpected) {
    const Case &c = GetParam();
    t_test *test = test_create(c.name, c.fn);
    // The setup is written straight into the test after creation and must be in place before
    // exec_test, which runs it.
    test->expects_exit = c.setup.expects_exit;
    test->exit_status = c.setup.exit_status;
    test->disabled = c.setup.disabled;
    test->debug = c.setup.debug;
    test->teardown = c.setup.teardown;
    Ran ran = exec_test(test);
    EXPECT_EQ(ran.t()->is_fail, c.is_fail);
    EXPECT_EQ(ran.t()->skipped, c.skipped);
    EXPECT_EQ(ran.t()->sig, c.sig);
    // A null msg leaves the message unchecked; it does not assert that there is none. The row for
    // fails_then_skips relies on this.
    if (c.msg != nullptr) {
        EXPECT_EQ(ran.msg(), c.msg);
    }
    EXPECT_EQ(ran.type(), c.type);
    if (c.output != nullptr) {
        EXPECT_NE(ran.output().find(c.output), std::string::npos) << ran.output();
    }
    // Wanted for the disabled row too, whose body never runs, so ran does not mean that the body
    // was executed.
    EXPECT_EQ(ran.t()->ran, 1);
}

INSTANTIATE_TEST_SUITE_P(Features, FeatureCase, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Features, ASkipKeepsItsPlace) {
    Ran ran = exec_test(test_create("skips", skips));
    ASSERT_NE(ran.t()->fail_file, nullptr);
    // Searches for the bare file name, since the recorded path may carry directories that depend
    // on the build.
    EXPECT_NE(std::string(ran.t()->fail_file).find("test_features.cpp"), std::string::npos);
    EXPECT_GT(ran.t()->fail_line, 0);
}

// ---- ULPs -----------------------------------------------------------------------

struct UlpCase {
    const char *name;
    double a;
    double b;
    long long ulps;
    bool passes;
};

const double kOne = 1.0;
const double kNextAfterOne = std::nextafter(1.0, 2.0);
// DBL_EPSILON is the gap between 1.0 and the next double, and that gap stays the same up to 2.0,
// so this is exactly four steps above one.
const double kFourAfterOne = kOne + 4 * DBL_EPSILON;
const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();
// The smallest positive double. From -kTiny to kTiny is two steps, one to zero and one beyond it,
// with both zeros counted as one place.
const double kTiny = std::numeric_limits<double>::denorm_min();

// Must stay below the constants it copies, because some of them may be initialised at run time, in
// order of definition. Below 1.0 the gap halves, so two steps down cover one DBL_EPSILON yet still
// count as 2.
const UlpCase kUlpCases[] = {
    {"equal", 1.5, 1.5, 0, true},
    {"neighbours_within_one", kOne, kNextAfterOne, 1, true},
    {"neighbours_not_within_zero", kOne, kNextAfterOne, 0, false},
    {"four_apart_within_four", kOne, kFourAfterOne, 4, true},
    {"four_apart_not_within_three", kFourAfterOne, kOne, 3, false},
    {"below_one_the_steps_are_half", kOne, std::nextafter(std::nextafter(1.0, 0.0), 0.0), 2, true},
    {"zeros_are_one_place", 0.0, -0.0, 0, true},
    {"across_zero_two_steps", -kTiny, kTiny, 2, true},
    {"across_zero_not_one_step", -kTiny, kTiny, 1, false},
    {"largest_finite_next_to_infinity", DBL_MAX, kInf, 1, true},
    {"infinities_are_far", -kInf, kInf, 1000000000000000000LL, false},
    {"opposite_signs_are_far", -1.0, 1.0, 1000000, false},
    {"nan_never", kNan, kNan, 1000000000000000000LL, false},
    {"nan_against_number", kNan, 1.0, 1000000000000000000LL, false},
    {"negative_ulps_fail", 1.0, 1.0, -1, false},
};

void PrintTo(const UlpCase &c, std::ostream *os) {
    *os << c.name;
}

class UlpCaseTest : public ::testing::TestWithParam<UlpCase> {};

TEST_P(UlpCaseTest, ComparesByRepresentableSteps) {
    const UlpCase &c = GetParam();
    t_test *test = test_create(c.name, nullptr); // outside a run a check only marks the test
    qk_check_double_ulp(test, "f.c", 1, 0, "a ~ b", c.a, c.b, c.ulps);
    EXPECT_EQ(test->is_fail == 0, c.passes);
    test_del(test);
}

INSTANTIATE_TEST_SUITE_P(Ulp, UlpCaseTest, ::testing::ValuesIn(kUlpCases),
                         [](const auto &info) { return std::string(info.param.name); });

QK_TEST(ulp_miss) {
    // Rounds to 0.33333333333333331; the literal it is compared with is the next double up, hence
    // "1 apart" in the message.
    double third = 1.0 / 3.0;
    QK_EXPECT_DOUBLE_ULP(third, 0.33333333333333337, 0);
    QK_ASSERT_DOUBLE_ULP(third * 3.0, 1.0, 1); // passes: the EXPECT's failure is the one kept
}

TEST(Ulp, AFailureShowsBothValuesTheBoundAndTheDistance) {
    Ran ran = exec_test(test_create("ulp_miss", ulp_miss));
    EXPECT_EQ(ran.t()->is_fail, 1);
    // The match starts at the colon, so whatever precedes it is not pinned. Seventeen significant
    // digits are needed for the two neighbouring values to print differently.
    EXPECT_NE(ran.msg().find(": third ~ 0.33333333333333337: got 0.33333333333333331, expected "
                             "0.33333333333333337 within 0 ULPs (1 apart)"),
              std::string::npos)
        << ran.msg();
}

// ---- The report, TAP and JUnit ----------------------------------------------------

using zqtest::read_file;

QK_TEST(passes) {
    QK_ASSERT_INT_EQ(2 + 2, 4);
}
QK_TEST(fails) {
    QK_ASSERT_INT_EQ(2 + 2, 5);
}

std::string g_tap; // paths, set before the fork
std::string g_junit;

// Runs in the forked child. The order of registration fixes the marks ".ssF" and the TAP numbers 1
// to 4.
int run_skipping(int argc, char **argv) {
    // The parentheses keep a function-like macro of the same name from expanding, so the function
    // itself is called.
    t_qk *qk = (qk_create)("skipping");
    t_suite *suite = qk_add_suite(qk, "mixed", nullptr);
    suite->registered = 1;
    suite_register(suite, "passes", passes);
    suite_register(suite, "skips", skips);
    // The flag is set by hand here. If the body ran all the same, it would fail and show as F
    // instead of s.
    suite_register(suite, "DISABLED_off", must_not_run)->disabled = 1;
    suite_register(suite, "fails", fails);
    int status = qk_main(qk, argc, argv);
    qk_del(qk);
    return status;
}

TEST(Features, SkippedTestsHaveTheirMarkCountAndLinesInEveryReport) {
    // A writable array, because mkdtemp replaces the X's in place.
    char dir[] = "/tmp/qk-skip-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    g_tap = std::string(dir) + "/out.tap";
    g_junit = std::string(dir) + "/out.xml";
    int out = memfd_create("qk-skip-out", 0);
    // Empties the stdio buffers before the fork; otherwise the child would inherit pending text
    // and flush it into the captured report.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out, 1);
        const char *args[] = {"prog",    "--color=never", "--tap", g_tap.c_str(),
                              "--junit", g_junit.c_str(), nullptr};
        int status = run_skipping(6, const_cast<char **>(args));
        // _exit does not flush stdio, so the report must be flushed first. Leaving through _exit
        // keeps the child from running the exit handlers inherited from the gtest process.
        std::fflush(nullptr);
        _exit(status);
    }
    int status = 0;
    // The child must have ended before the file is measured and read, or the report could be cut
    // short.
    waitpid(pid, &status, 0);
    std::string report(static_cast<size_t>(lseek(out, 0, SEEK_END)), '\0');
    pread(out, report.data(), report.size(), 0);
    close(out);
    // One of the four tests fails, so the run as a whole ends with status 1.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(report.find(">>>> mixed.spec.c ---------------- [FAIL] .ssF\n"), std::string::npos)
        << report;
    EXPECT_NE(report.find("    [SKIP] skips -> needs a network\n"), std::string::npos) << report;
    EXPECT_NE(report.find("    [SKIP] DISABLED_off -> disabled\n"), std::string::npos) << report;
    // Skipped tests count in the total of 4 but not among the passed. The suite does not pass
    // because of its one failure.
    EXPECT_NE(report.find(">>>> Result: 0/1 test suites passed. 1/4 tests passed (dots), 2 "
                          "skipped.\n"),
              std::string::npos)
        << report;

    std::string tap = read_file(g_tap);
    // TAP reports a skip as "ok" with a SKIP directive. The leading newline ties the match to the
    // start of a line.
    EXPECT_NE(tap.find("\nok 1 - mixed.passes\nok 2 - mixed.skips # SKIP needs a network\n"
                       "ok 3 - mixed.DISABLED_off # SKIP disabled\nnot ok 4 - mixed.fails\n"),
              std::string::npos)
        << tap;
    std::string junit = read_file(g_junit);
    EXPECT_NE(junit.find("tests=\"4\" failures=\"1\" errors=\"0\" skipped=\"2\""),
              std::string::npos)
        << junit;
    // The time can be matched exactly because a disabled body never runs.
    EXPECT_NE(junit.find("<testcase name=\"DISABLED_off\" classname=\"mixed\" time=\"0.000\">\n"
                         "      <skipped message=\"disabled\"/>\n    </testcase>\n"),
              std::string::npos)
        << junit;
    EXPECT_NE(junit.find("<skipped message=\"needs a network\"/>"), std::string::npos) << junit;
    // The consumers, checked last: a missing tool skips (fails under CI).
    std::remove(g_tap.c_str());
    std::string schema = std::string(__FILE__);
    // Cuts the path at the last "/tests/": /src/tests/testframework/test_features.cpp gives
    // /src/testframework/junit.xsd. This needs __FILE__ to have a directory before tests.
    schema = schema.substr(0, schema.rfind("/tests/")) + "/testframework/junit.xsd";
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) {
        // Cleans up before the macro, which may leave the test. The TAP file is already gone, so
        // the directory is empty for rmdir.
        std::remove(g_junit.c_str());
        rmdir(dir);
        ZQ_MISSING_TOOL("xmllint (libxml2-utils) is not installed");
    }
    std::string check = "xmllint --noout --schema " + schema + " " + g_junit + " >/dev/null 2>&1";
    // xmllint exits with 0 only if the report is well formed and valid against the schema.
    EXPECT_EQ(std::system(check.c_str()), 0) << junit;
    std::remove(g_tap.c_str());
    std::remove(g_junit.c_str());
    rmdir(dir);
}

} // namespace
