// SPDX-License-Identifier: MIT
// Runner hardening: what a test body may do to its process, its descriptors,
// its children and the runner's state, and what the runner still reports.
// Cases that change process-wide state (stdio buffering, signal dispositions,
// standard input) run inside a helper process of their own.
#include "capture.hpp"
#include "qk.h"
#include "ran_test.hpp"
#include "under_asan.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using zqtest::exec_test;
using zqtest::Ran;

Ran run(t_test_fn *fn, int timeout = 0, int debug = QK_DEBUG_OFF, int type = 0) {
    t_test *test = test_create("t", fn);
    test->timeout = timeout;
    test->debug = debug;
    test->test_type = type;
    return exec_test(test);
}

// Runs fn in a forked helper and returns its exit status (or 128 + signal).
template <class Fn> int in_helper(Fn &&fn) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) _exit(fn());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// True when no process with this id is alive (gone, or a zombie).
bool dead(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    FILE *f = std::fopen(path, "r");
    if (f == nullptr) return true;
    char line[512] = {};
    size_t n = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    line[n] = '\0';
    const char *close_paren = std::strrchr(line, ')');
    return close_paren != nullptr && close_paren[1] == ' ' && close_paren[2] == 'Z';
}

bool dead_soon(pid_t pid) {
    for (int i = 0; i < 200 && !dead(pid); ++i)
        usleep(5000);
    return dead(pid);
}

// ---- A message built in a frame that is gone by the time the test ends ----

__attribute__((noinline)) void fail_with_local_message(t_test *test, int value) {
    char m[64];
    std::snprintf(m, sizeof m, "value was %d", value);
    QK_ASSERT_MSG(value == 0, m);
}
QK_TEST(local_message) {
    fail_with_local_message(test, 7);
}

TEST(Hardening, AMessageInALocalBufferIsKept) {
    Ran ran = run(local_message);
    EXPECT_EQ(ran.t()->is_fail, 1);
    EXPECT_EQ(ran.msg(), "value was 7");
    EXPECT_EQ(ran.cond(), "value == 0");
}

QK_TEST(fails_twice_non_fatally_then_fatally) {
    QK_ASSERT_MSG(false, "the first failure");
    // unreachable: the first failure ended the test
    QK_ASSERT_MSG(false, "a later failure");
}
TEST(Hardening, TheFirstFailureIsFinal) {
    Ran ran = run(fails_twice_non_fatally_then_fatally);
    EXPECT_EQ(ran.msg(), "the first failure");
}

// ---- Output printed before a crash, with the report going to a pipe -------

QK_TEST(prints_then_crashes) {
    std::printf("before the crash\n");
    raise(SIGSEGV);
}
TEST(Hardening, OutputBeforeACrashIsKeptWhenStdoutIsFullyBuffered) {
    // Standard output of a program writing to a pipe or a file is fully
    // buffered; the test's child inherits that mode.
    int status = in_helper([] {
        std::fflush(stdout);
        setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
        Ran ran = run(prints_then_crashes, 0, QK_DEBUG_OUTPUT);
        return ran.output() == "before the crash\n" && ran.t()->sig == SIGSEGV ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
}

// The runner makes its own standard output line-buffered for the run (the
// children inherit the mode) and puts back the mode it found: after a run,
// "x" with no newline reaches the pipe at once only when the stream was
// unbuffered, and "y\n" at once unless it was fully buffered.
QK_TEST(prints_a_line) {
    std::printf("from the test\n");
}
struct Arrived {
    std::string after_x, after_newline;
};
Arrived what_reaches_a_pipe(int mode) {
    Arrived got;
    int fds[2];
    if (pipe(fds) != 0) return got;
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    std::fflush(stdout);
    dup2(fds[1], 1);
    static char buffer[BUFSIZ];
    setvbuf(stdout, mode == _IONBF ? nullptr : buffer, mode, BUFSIZ);
    std::printf("before\n");
    std::fflush(stdout);
    Ran ran = run(prints_a_line);
    auto drain = [&] {
        std::string text;
        char chunk[256];
        for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;)
            text.append(chunk, static_cast<size_t>(n));
        return text;
    };
    drain();
    std::printf("x");
    got.after_x = drain();
    std::printf("y\n");
    got.after_newline = drain();
    std::fflush(stdout);
    return got;
}
TEST(Hardening, TheRunnerPutsBackItsOwnStdoutMode) {
    struct Case {
        int mode;
        const char *after_x, *after_newline;
    } cases[] = {{_IOFBF, "", ""}, {_IOLBF, "", "xy\n"}, {_IONBF, "x", "y\n"}};
    for (const Case &c : cases) {
        int status = in_helper([&c] {
            Arrived got = what_reaches_a_pipe(c.mode);
            return got.after_x == c.after_x && got.after_newline == c.after_newline ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << "mode " << c.mode;
    }
}

// ---- Processes a test starts do not outlive it ----------------------------

// test_type carries the descriptor to which the escaped process's id goes.
void report_pid(int fd, pid_t pid) {
    ssize_t n = write(fd, &pid, sizeof pid);
    (void)n;
}
// What each escaping process does: leaves the test's session, sends its id
// to fd and waits to be killed.
[[noreturn]] void linger_in_new_session(int fd) {
    setsid();
    report_pid(fd, getpid());
    for (;;)
        pause();
}
QK_TEST(starts_a_new_session) {
    int sync[2];
    QK_ASSERT(pipe(sync) == 0);
    pid_t pid = fork();
    if (pid == 0) {
        linger_in_new_session(sync[1]);
    }
    pid_t escaped = 0;
    QK_ASSERT(read(sync[0], &escaped, sizeof escaped) == sizeof escaped);
    report_pid(test->test_type, escaped);
}
QK_TEST(double_forks_into_a_new_session) {
    int sync[2];
    QK_ASSERT(pipe(sync) == 0);
    pid_t pid = fork();
    if (pid == 0) {
        if (fork() == 0) {
            linger_in_new_session(sync[1]);
        }
        _exit(0);
    }
    waitpid(pid, nullptr, 0);
    pid_t escaped = 0;
    QK_ASSERT(read(sync[0], &escaped, sizeof escaped) == sizeof escaped);
    report_pid(test->test_type, escaped);
}
QK_TEST(escapes_then_crashes) {
    int sync[2];
    QK_ASSERT(pipe(sync) == 0);
    if (fork() == 0) {
        linger_in_new_session(sync[1]);
    }
    pid_t escaped = 0;
    QK_ASSERT(read(sync[0], &escaped, sizeof escaped) == sizeof escaped);
    report_pid(test->test_type, escaped);
    raise(SIGSEGV);
}

TEST(Hardening, NoProcessATestStartsOutlivesIt) {
    struct Row {
        const char *name;
        t_test_fn *fn;
        int is_fail;
    };
    const Row rows[] = {
        {"setsid", starts_a_new_session, 0},
        {"double fork and setsid", double_forks_into_a_new_session, 0},
        {"setsid then a crash", escapes_then_crashes, 1},
    };
#ifdef ZQ_TESTS_EMULATED
    GTEST_SKIP() << "under qemu-user the escaped processes are not reliably reaped (seen for the "
                    "double fork and the crash): the guarantee is the native one";
#endif
    for (const Row &row : rows) {
        int pids[2];
        ASSERT_EQ(pipe(pids), 0);
        pid_t escaped = 0;
        {
            Ran ran = run(row.fn, 0, QK_DEBUG_OFF, pids[1]);
            EXPECT_EQ(ran.t()->is_fail, row.is_fail) << row.name << ": " << ran.msg();
        }
        close(pids[1]);
        ASSERT_EQ(read(pids[0], &escaped, sizeof escaped), static_cast<ssize_t>(sizeof escaped))
            << row.name;
        close(pids[0]);
        EXPECT_TRUE(dead_soon(escaped)) << row.name << ": process " << escaped << " is alive";
        if (!dead(escaped)) kill(escaped, SIGKILL);
        errno = 0;
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << row.name << ": a child is left";
    }
}

// ---- Leaks under LeakSanitizer --------------------------------------------

#ifdef ZQ_UNDER_ASAN
__attribute__((noinline)) void lose_memory() {
    for (int i = 0; i < 64; ++i) {
        auto *volatile p = static_cast<char *>(std::malloc(48));
        p[0] = 1;
    }
}
QK_TEST(leaks) {
    lose_memory();
    QK_ASSERT(true);
}
#endif

TEST(Hardening, ALeakingTestFailsUnderLeakSanitizer) {
#ifndef ZQ_UNDER_ASAN
    GTEST_SKIP() << "needs an AddressSanitizer build";
#else
    Ran ran = run(leaks);
    EXPECT_EQ(ran.t()->is_fail, 1);
    EXPECT_NE(ran.msg().find("leak"), std::string::npos) << ran.msg();
#endif
}

#ifdef QK_LEAK_PROBE
// Standard output of a shell command, and its wait status.
std::string command_output(const char *command, int *status) {
    std::string out;
    if (FILE *p = popen(command, "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        *status = pclose(p);
    }
    return out;
}
#endif

// A program with LeakSanitizer gets the check whatever libqk was built with.
TEST(Hardening, AProgramWithLeakSanitizerGetsTheLeakCheck) {
#ifndef QK_LEAK_PROBE
    GTEST_SKIP() << "the compiler builds no AddressSanitizer programs here";
#else
    int status = -1;
    std::string out = command_output(QK_LEAK_PROBE " --no-color 2>&1", &status);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 1) << out;
    EXPECT_NE(out.find("    [FAIL] leaks -> memory leaked: LeakSanitizer's report is on standard "
                       "error\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("ERROR: LeakSanitizer: detected memory leaks"), std::string::npos) << out;
    EXPECT_NE(out.find("1/3 tests passed"), std::string::npos) << out;
#endif
}

// A single lost block is reported on every run. Its address stays in dead
// stack slots that the check's own frames may come to cover: before they
// were cleared, about one run in ten (one in two on a busy machine) missed it.
TEST(Hardening, OneLostBlockIsReportedOnEveryRun) {
#ifndef QK_LEAK_PROBE
    GTEST_SKIP() << "the compiler builds no AddressSanitizer programs here";
#else
    int reported = 0;
    const int runs = 24;
    for (int i = 0; i < runs; ++i) {
        int status = -1;
        std::string out =
            command_output(QK_LEAK_PROBE " --no-color --filter '*.loses_one_block' 2>/dev/null", &status);
        reported += out.find("    [FAIL] loses_one_block -> memory leaked") != std::string::npos;
    }
    EXPECT_EQ(reported, runs);
#endif
}

// ---- SIGCHLD ignored by whoever started the runner ------------------------

QK_TEST(segfaults) {
    raise(SIGSEGV);
}
QK_TEST(passes) {
    QK_ASSERT(1 == 1);
}

TEST(Hardening, IgnoredSigchldDoesNotHideHowATestEnded) {
    int status = in_helper([] {
        signal(SIGCHLD, SIG_IGN);
        Ran crash = run(segfaults);
        Ran pass = run(passes);
        bool restored = signal(SIGCHLD, SIG_DFL) == SIG_IGN;
        return crash.t()->sig == SIGSEGV && crash.t()->is_fail == 1 && pass.t()->is_fail == 0 &&
                       restored
                   ? 0
                   : 1;
    });
    EXPECT_EQ(status, 0);
}

// ---- A failure in a process the test forked ---------------------------------

QK_TEST(fails_in_a_forked_process) {
    pid_t pid = fork();
    if (pid == 0) {
        QK_ASSERT_MSG(false, "from the forked process");
        _exit(0);
    }
    waitpid(pid, nullptr, 0);
}
TEST(Hardening, AFailureInAForkedProcessFailsTheTest) {
    Ran ran = run(fails_in_a_forked_process);
    EXPECT_EQ(ran.t()->is_fail, 1);
    EXPECT_EQ(ran.msg(), "from the forked process");
}

// ---- Descriptors the body closes or scribbles on ----------------------------

QK_TEST(closes_every_descriptor) {
    for (int fd = 3; fd < 4096; ++fd)
        close(fd);
    QK_ASSERT_MSG(false, "after closing");
}
QK_TEST(writes_junk_everywhere) {
    signal(SIGPIPE, SIG_IGN); // some inherited descriptor may be a pipe nobody reads
    for (int fd = 3; fd < 256; ++fd) {
        ssize_t n = write(fd, "junk junk junk junk", 19);
        (void)n;
    }
    QK_ASSERT_MSG(false, "after the junk");
}
QK_TEST(closes_and_passes) {
    for (int fd = 3; fd < 4096; ++fd)
        close(fd);
}
TEST(Hardening, TheResultSurvivesWhatTheBodyDoesToDescriptors) {
    Ran closed = run(closes_every_descriptor);
    EXPECT_EQ(closed.t()->is_fail, 1);
    EXPECT_EQ(closed.msg(), "after closing");
    Ran junk = run(writes_junk_everywhere);
    EXPECT_EQ(junk.t()->is_fail, 1);
    EXPECT_EQ(junk.msg(), "after the junk");
    Ran quiet = run(closes_and_passes);
    EXPECT_EQ(quiet.t()->is_fail, 0) << quiet.msg();
}

// ---- Standard input ---------------------------------------------------------

QK_TEST(reads_stdin) {
    char c = 0;
    ssize_t n = read(0, &c, 1);
    QK_ASSERT_MSG(n == 0, "standard input is not empty");
}
TEST(Hardening, TestsReadAnEmptyStandardInput) {
    int status = in_helper([] {
        int in[2];
        if (pipe(in) != 0 || write(in[1], "input", 5) != 5) return 2;
        dup2(in[0], 0);
        Ran ran = run(reads_stdin);
        char left[8] = {};
        ssize_t n = read(0, left, sizeof left);
        return ran.t()->is_fail == 0 && n == 5 ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
}

// ---- Running the same root record twice -------------------------------------

void one_test(t_suite *s) {
    suite_register(s, "passes", passes);
}
TEST(Hardening, RunningTwiceRegistersOnce) {
    t_qk *qk = qk_create("twice");
    qk_add_suite(qk, "one", one_test);
    std::string first = zqtest::capture_stdout([&] { return qk_exec(qk); }).out;
    std::string second = zqtest::capture_stdout([&] { return qk_exec(qk); }).out;
    qk_del(qk);
    EXPECT_NE(first.find("1/1 tests passed"), std::string::npos) << first;
    EXPECT_EQ(second, first);
}

QK_TEST(checks_standard_descriptors) {
    // 0 and 1 must stay open across exec: no close-on-exec flag.
    QK_ASSERT_INT_EQ(fcntl(0, F_GETFD) & FD_CLOEXEC, 0);
    QK_ASSERT_INT_EQ(fcntl(1, F_GETFD) & FD_CLOEXEC, 0);
    char c = 0;
    QK_ASSERT_INT_EQ(read(0, &c, 1), 0);
}
TEST(Hardening, ARunnerStartedWithoutStandardDescriptorsGivesTestsUsableOnes) {
    int status = in_helper([] {
        int saved = fcntl(1, F_DUPFD, 10);
        close(0);
        close(1);
        Ran ran = run(checks_standard_descriptors);
        dup2(saved, 1);
        if (ran.t()->is_fail != 0) std::fprintf(stderr, "%s\n", ran.msg().c_str());
        return ran.t()->is_fail;
    });
    EXPECT_EQ(status, 0);
}

// ---- Labels -------------------------------------------------------------------

QK_TEST(raises_sigalrm) {
    raise(SIGALRM);
}
QK_TEST(stops_itself) {
    raise(SIGSTOP);
}
QK_TEST(null_check) {
    const char *p = nullptr;
    QK_ASSERT(p != NULL);
}
TEST(Hardening, LabelsSayWhatHappened) {
    Ran alarm = run(raises_sigalrm);
    EXPECT_EQ(alarm.t()->sig, SIGALRM);
    EXPECT_EQ(alarm.type(), "FAIL") << "a real SIGALRM is no timeout";
    // The test must reach its raise before the timeout: a generous one, as
    // an emulated child on a loaded machine can take hundreds of ms to start.
    Ran stopped = run(stops_itself, 1000);
    EXPECT_EQ(stopped.type(), "TIME");
    EXPECT_EQ(stopped.msg(), "timed out after 1000 ms, stopped by SIGSTOP");
    Ran null = run(null_check);
    EXPECT_EQ(null.cond(), "p != NULL");
}

// ---- Names with control characters ------------------------------------------

QK_TEST(fails) {
    QK_ASSERT(false);
}
void odd_names(t_suite *s) {
    suite_register(s, "bad\nname\x1b[2J", fails);
}

TEST(Hardening, NamesAreShownEscaped) {
    t_qk *qk = qk_create("prog\x1b]0;title\x07");
    qk_add_suite(qk, "s\x1b[31m", odd_names);
    qk_add_suite(qk, "caf\xc3\xa9\xc2\x9b\xff\x7f", odd_names); // UTF-8, C1, not UTF-8, DEL
    std::string out = zqtest::capture_stdout([&] { return qk_exec(qk); }).out;
    qk_del(qk);
    EXPECT_NE(out.find("Tests for prog\\x1b]0;title\\x07"), std::string::npos) << out;
    EXPECT_NE(out.find("s\\x1b[31m.spec.c"), std::string::npos) << out;
    EXPECT_NE(out.find(" bad\\nname\\x1b[2J -> "), std::string::npos) << out;
    EXPECT_NE(out.find("caf\xc3\xa9\\xc2\\x9b\\xff\\x7f.spec.c"), std::string::npos) << out;
    EXPECT_EQ(out.find("\x1b]"), std::string::npos);
    EXPECT_EQ(out.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(out.find("\x1b[31m."), std::string::npos);
}

// ---- C++ bodies -----------------------------------------------------------------

QK_TEST(throws) {
    throw std::runtime_error("the parser gave up");
}
QK_TEST(throws_an_int) {
    throw 42;
}
struct Guard {
    ~Guard() { std::printf("unwound\n"); }
};
QK_TEST(fails_inside_a_scope) {
    Guard guard;
    QK_ASSERT_MSG(false, "inside a scope");
}
TEST(Hardening, AnUncaughtExceptionShowsItsText) {
    Ran ran = run(throws);
    EXPECT_EQ(ran.t()->is_fail, 1);
    EXPECT_EQ(ran.msg(), "uncaught exception: the parser gave up");
    Ran other = run(throws_an_int);
    EXPECT_EQ(other.msg(), "uncaught exception of a type not derived from std::exception");
}
TEST(Hardening, AFailedAssertionEndsACxxBodyWithoutUnwinding) {
    // The test's process ends where the assertion failed: no jump back
    // through the body's frames, no destructor run on the way out.
    Ran ran = run(fails_inside_a_scope, 0, QK_DEBUG_OUTPUT);
    EXPECT_EQ(ran.msg(), "inside a scope");
    EXPECT_EQ(ran.t()->output_len, 0u);
}

// ---- Interrupting the runner --------------------------------------------------

QK_TEST(forks_and_waits) {
    if (fork() == 0) {
        report_pid(test->test_type, getpid());
        for (;;)
            pause();
    }
    for (;;)
        pause();
}
// The descriptor the waiting test reports its forked process's id to.
int g_pid_fd = -1;
void running_suite(t_suite *s) {
    suite_register(s, "passes", passes);
    t_test *waits = suite_register(s, "waits", forks_and_waits);
    waits->test_type = g_pid_fd;
    waits->timeout = 60000;
}

TEST(Hardening, AnInterruptedRunStopsItsTestsAndReportsWhatFinished) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        int pids[2];
        ASSERT_EQ(pipe(pids), 0);
        int out = memfd_create("qk-interrupted", 0);
        ASSERT_GE(out, 0);
        std::fflush(nullptr);
        pid_t runner = fork();
        if (runner == 0) {
            dup2(out, 1);
            t_qk *qk = qk_create("interrupted");
            qk_add_suite(qk, "finished", one_test);
            g_pid_fd = pids[1];
            qk_add_suite(qk, "running", running_suite);
            qk_add_suite(qk, "never_started", one_test);
            _exit(qk_exec(qk) + 50);
        }
        close(pids[1]);
        pid_t grandchild = 0;
        ASSERT_EQ(read(pids[0], &grandchild, sizeof grandchild),
                  static_cast<ssize_t>(sizeof grandchild));
        close(pids[0]);
        kill(runner, sig);
        int status = 0;
        waitpid(runner, &status, 0);
        EXPECT_TRUE(WIFEXITED(status)) << "signal " << sig;
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
        }
        EXPECT_TRUE(dead_soon(grandchild)) << "signal " << sig;
        if (!dead(grandchild)) kill(grandchild, SIGKILL);
        std::string report(static_cast<size_t>(lseek(out, 0, SEEK_END)), '\0');
        ASSERT_EQ(pread(out, report.data(), report.size(), 0), static_cast<ssize_t>(report.size()));
        close(out);
        EXPECT_NE(report.find("finished.spec.c"), std::string::npos) << report;
        EXPECT_NE(report.find("running.spec.c"), std::string::npos) << report;
        EXPECT_EQ(report.find("never_started"), std::string::npos) << report;
        EXPECT_NE(report.find("END OF UNIT TESTS"), std::string::npos) << report;
        EXPECT_NE(report.find("2/2 tests passed"), std::string::npos) << report;
    }
}

// A stop signal ignored when the run starts (nohup, a script's background
// job) stays ignored: for the runner and for the tests.
QK_TEST(sends_the_ignored_signal) {
    int sig = static_cast<int>(reinterpret_cast<intptr_t>(test->user));
    kill(getppid(), sig); // the runner
    raise(sig);
    usleep(50 * 1000);
}

TEST(Hardening, AStopSignalIgnoredAtTheStartStaysIgnored) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        int out = memfd_create("qk-ignored", 0);
        ASSERT_GE(out, 0);
        std::fflush(nullptr);
        pid_t runner = fork();
        if (runner == 0) {
            dup2(out, 1);
            signal(sig, SIG_IGN);
            t_qk *qk = qk_create("ignored");
            qk_add_suite_with(
                qk, "nohup",
                [](t_suite *s, void *user) {
                    suite_register_with(s, "sends", sends_the_ignored_signal, user);
                    suite_register(s, "passes", passes);
                },
                reinterpret_cast<void *>(static_cast<intptr_t>(sig)));
            char prog[] = "prog";
            char *argv[] = {prog, nullptr};
            _exit(qk_main(qk, 1, argv));
        }
        int status = 0;
        waitpid(runner, &status, 0);
        std::string report(static_cast<size_t>(lseek(out, 0, SEEK_END)), '\0');
        ASSERT_EQ(pread(out, report.data(), report.size(), 0), static_cast<ssize_t>(report.size()));
        close(out);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "signal " << sig << ", status " << status << "\n"
            << report;
        EXPECT_NE(report.find("2/2 tests passed"), std::string::npos) << report;
    }
}

} // namespace
