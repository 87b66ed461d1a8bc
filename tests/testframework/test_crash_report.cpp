// SPDX-License-Identifier: MIT
// A crash under a sanitizer: the test is reported killed by its signal, and
// the sanitizer's report (the place and the stack) is printed on standard
// error with the test's other output. Only the sanitizer build has a report
// to look for; elsewhere these tests skip.
#include "child_output.hpp"
#include "qk.h"
#include "ran_test.hpp"
#include "under_asan.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void touch_a_guard_page() {
    void *page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile char *>(page) = 1;
}

QK_TEST(writes_to_a_guard_page) {
    std::fprintf(stderr, "before the crash\n");
    touch_a_guard_page();
}
QK_TEST(expects_the_crash) {
    QK_EXPECT_SIGNAL(SIGSEGV);
    touch_a_guard_page();
}
QK_TEST(reads_past_a_files_end) {
    int fd = memfd_create("qk-bus", 0); // size 0: every page of the mapping is past the end
    auto *p = static_cast<volatile char *>(mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0));
    char c = p[0];
    (void)c;
}
// The line of its check: the last place the test reached before the crash.
constexpr int kCheckedLine = __LINE__ + 4;
QK_TEST(checks_its_stderr_then_crashes) {
    QK_EXPECT_STDERR("never written");
    std::fprintf(stderr, "before the crash\n");
    QK_ASSERT(test != nullptr);
    touch_a_guard_page();
}
QK_TEST(its_child_crashes) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) touch_a_guard_page();
    int status = 0;
    waitpid(pid, &status, 0);
    QK_ASSERT(WIFEXITED(status) || WIFSIGNALED(status));
}

// Runs one test in a child process with standard error captured; the
// child prints the verdict's fields on standard output.
zqtest::Outcome run_one(t_test_fn *fn) {
    return zqtest::run_captured({}, {}, [fn](int, char **) {
        t_test *test = test_create("crash", fn);
        zqtest::Ran ran = zqtest::exec_test(test);
        std::printf("is_fail=%d sig=%d type=%s msg=%s\n", ran.t()->is_fail, ran.t()->sig,
                    ran.type().c_str(), ran.msg().c_str());
        return 0;
    });
}

bool under_a_sanitizer() {
#ifdef ZQ_UNDER_ASAN
    return true;
#else
    return false;
#endif
}

struct Crash {
    const char *name;
    t_test_fn *fn;
    const char *verdict;
    const char *report; // in the sanitizer's report
};

TEST(CrashReport, TheSanitizersReportIsPrintedAndTheVerdictIsTheSignal) {
    if (!under_a_sanitizer()) GTEST_SKIP() << "no sanitizer in this build";
    const Crash crashes[] = {
        {"guard page", writes_to_a_guard_page, "is_fail=1 sig=11 type=SEGV msg=killed by SIGSEGV\n",
         "AddressSanitizer: SEGV"},
        {"bus error", reads_past_a_files_end, "is_fail=1 sig=7 type=BUS! msg=killed by SIGBUS\n",
         "AddressSanitizer: BUS"},
    };
    for (const Crash &c : crashes) {
        zqtest::Outcome o = run_one(c.fn);
        EXPECT_EQ(o.out, c.verdict) << c.name;
        EXPECT_NE(o.err.find(c.report), std::string::npos) << c.name << "\n" << o.err;
        EXPECT_NE(o.err.find("#0 "), std::string::npos) << c.name << ": a stack\n" << o.err;
    }
    zqtest::Outcome o = run_one(writes_to_a_guard_page);
    size_t said = o.err.find("before the crash\n");
    ASSERT_NE(said, std::string::npos) << o.err;
    EXPECT_GT(o.err.find("AddressSanitizer"), said) << "the report follows what the test wrote";
}

// A test whose standard error goes to its capture (QK_EXPECT_STDERR) and
// that crashes after a check: the verdict is the signal at the last place
// reached, the capture (the sanitizer's report among it) comes out on
// standard error, and no stderr mismatch is added to the crash.
TEST(CrashReport, ACrashWithStderrCapturedNamesThePlaceAndKeepsTheReport) {
    zqtest::Outcome o = zqtest::run_captured({}, {}, [](int, char **) {
        t_test *test = test_create("crash", checks_its_stderr_then_crashes);
        zqtest::Ran ran = zqtest::exec_test(test);
        const char *file = ran.t()->fail_file;
        const char *base = file != nullptr ? std::strrchr(file, '/') : nullptr;
        std::printf("is_fail=%d sig=%d msg=%s at=%s:%d\n", ran.t()->is_fail, ran.t()->sig,
                    ran.msg().c_str(), base != nullptr ? base + 1 : file, ran.t()->fail_line);
        return 0;
    });
    EXPECT_EQ(o.out, "is_fail=1 sig=11 msg=killed by SIGSEGV (after this point); last assertion: "
                     "test != nullptr at=test_crash_report.cpp:" +
                         std::to_string(kCheckedLine) + "\n")
        << o.err;
    size_t said = o.err.find("before the crash\n");
    ASSERT_NE(said, std::string::npos) << o.err;
    if (under_a_sanitizer()) {
        EXPECT_GT(o.err.find("AddressSanitizer: SEGV"), said) << o.err;
    }
}

TEST(CrashReport, AnExpectedCrashPassesWithoutAReport) {
    zqtest::Outcome o = run_one(expects_the_crash);
    EXPECT_EQ(o.out, "is_fail=0 sig=11 type=OK ! msg=(null)\n");
    EXPECT_EQ(o.err.find("AddressSanitizer"), std::string::npos) << o.err;
}

TEST(CrashReport, ACrashInAProcessTheTestForkedIsNotTheTests) {
    zqtest::Outcome o = run_one(its_child_crashes);
    EXPECT_EQ(o.out, "is_fail=0 sig=0 type=OK ! msg=(null)\n") << o.err;
    if (under_a_sanitizer()) {
        EXPECT_NE(o.err.find("AddressSanitizer: SEGV"), std::string::npos) << o.err;
    }
}

} // namespace
