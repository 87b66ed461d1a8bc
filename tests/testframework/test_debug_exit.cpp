// SPDX-License-Identifier: MIT
// --debug runs every test in the runner's own process, so a test that calls
// exit ends the run. It must still leave the test's verdict and a nonzero
// status: exit(0) after a failed test must not pass the run, nor may a test
// that expects exit status 3 hand the run status 3.
#include "child_output.hpp"
#include "qk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QK_TEST(debug_fails_first) {
    QK_ASSERT_MSG(1 == 2, "one is not two");
}
QK_TEST(debug_exits_early) {
    std::exit(0);
}
// The line of its check: the last place reached before the exit.
constexpr int kCheckedLine = __LINE__ + 2;
QK_TEST(debug_checks_then_exits) {
    QK_ASSERT(1 == 1);
    std::exit(0);
}
QK_TEST(debug_expects_exit_3) {
    QK_EXPECT_EXIT(3);
    std::exit(3);
}
QK_TEST(debug_never_runs) {
    QK_FAIL("runs after the process ended");
}
QK_TEST(debug_forks_a_helper_that_exits) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) std::exit(0); // the helper's exit is not the test's
    int status = -1;
    waitpid(pid, &status, 0);
    QK_ASSERT(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

struct Row {
    const char *name;
    t_test_fn *first;
    t_test_fn *second;
    const char *verdict; // the line the run ends with; @LINE@: kCheckedLine
};

const Row kRows[] = {
    {"a failure, then exit(0)", debug_fails_first, debug_exits_early,
     ">>>> --debug: the test second ended the process (exit status 0): FAIL, exited with status 0 "
     "before the end of the test\n"},
    {"a check, then exit(0)", debug_checks_then_exits, debug_never_runs,
     ">>>> --debug: the test first ended the process (exit status 0): FAIL, "
     "test_debug_exit.cpp:@LINE@: exited with status 0 before the end of the test (after this "
     "point); last assertion: 1 == 1\n"},
    {"an expected exit(3)", debug_expects_exit_3, debug_never_runs,
     ">>>> --debug: the test first ended the process (exit status 3): passed\n"},
};

t_test_fn *g_first = nullptr; // the row being run, for the suite's registration
t_test_fn *g_second = nullptr;

int run_debug(int argc, char **argv) {
    t_qk *qk = (qk_create)("debugged"); // the plain function: no unregistered-body warnings
    qk_add_suite(qk, "ends", [](t_suite *s) {
        suite_register(s, "first", g_first);
        suite_register(s, "second", g_second);
        suite_register(s, "third", debug_never_runs);
    });
    int status = qk_main(qk, argc, argv);
    std::fflush(nullptr);
    qk_del(qk);
    return status;
}

TEST(DebugExit, ATestThatEndsTheProcessLeavesItsVerdictAndStatusOne) {
    for (const Row &row : kRows) {
        g_first = row.first;
        g_second = row.second;
        zqtest::Outcome o = zqtest::run_captured({"--debug", "--no-color"}, {}, run_debug);
        EXPECT_EQ(o.status, 1) << row.name << "\n" << o.out << o.err;
        std::string verdict = row.verdict;
        size_t at = verdict.find("@LINE@");
        if (at != std::string::npos) verdict.replace(at, 6, std::to_string(kCheckedLine));
        std::string stops = verdict +
                            ">>>> The run stops here, with status 1; the tests after it did not "
                            "run.\n";
        ASSERT_GE(o.out.size(), stops.size()) << row.name << "\n" << o.out;
        EXPECT_EQ(o.out.substr(o.out.size() - stops.size()), stops) << row.name << "\n" << o.out;
        EXPECT_EQ(o.out.find("runs after the process ended"), std::string::npos) << o.out;
        // The run says at its start what it cannot catch.
        EXPECT_EQ(o.err.find("libqk: --debug runs each test in this process"), 0u) << o.err;
        EXPECT_NE(o.err.find("_exit"), std::string::npos) << o.err;
    }
}

TEST(DebugExit, AHelperTheTestForksMayExit) {
    g_first = debug_forks_a_helper_that_exits;
    g_second = debug_forks_a_helper_that_exits;
    zqtest::Outcome o = zqtest::run_captured({"--debug", "--no-color", "--filter", "ends.first"},
                                             {}, run_debug);
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_EQ(o.out.find("--debug: the test"), std::string::npos) << o.out;
}

} // namespace
