// SPDX-License-Identifier: MIT
// How test_exec runs a body: every way a test can end, and what the runner
// records for it (is_fail, sig, the reason texts, captured output). Each case
// runs a real child process.
#include "qk.h"
#include "ran_test.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using zqtest::exec_test;
using zqtest::Ran;

// ---- Bodies -------------------------------------------------------------

QK_TEST(passes) { QK_ASSERT(1 + 1 == 2); }
QK_TEST(fails_with_message) {
    int one = 1;
    QK_ASSERT_MSG(one == 2, "one is not two");
}
QK_TEST(fails_condition) {
    int x = 2;
    QK_ASSERT(x == 3);
}
// The row for this body wants a plain failure with sig 0. If the assertion let control pass,
// abort() would turn sig into SIGABRT, and the flush would push the text out first.
QK_TEST(fails_then_would_continue) {
    QK_ASSERT(false);
    std::printf("after a failed assertion\n"); // must never run
    std::fflush(stdout);
    std::abort();
}
QK_TEST(segfaults) {
    // A mapped page without any access rights gives a real address whose use faults for certain,
    // where writing through a null pointer would be undefined and open to the optimizer. The
    // volatile store below cannot be dropped.
    void *page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile char *>(page) = 1;
}
QK_TEST(aborts) { std::abort(); }
QK_TEST(bus_error) {
    int fd = memfd_create("qk-bus", 0); // size 0: every page of the mapping is past the end
    // The mapping itself succeeds even though the file is empty. Only the read of p[0] fails, and
    // with SIGBUS rather than SIGSEGV, because the page exists in the address space but has no
    // file data behind it.
    auto *p = static_cast<volatile char *>(mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0));
    char c = p[0];
    (void)c;
}
QK_TEST(hangs) {
    for (;;) pause();
}
QK_TEST(blocks_signals_and_spins) {
    sigset_t all;
    sigfillset(&all);
    // With SIGALRM blocked here, an alarm sent to this process would stay pending for good.
    // SIGKILL cannot be blocked, so a limit can still be enforced, and the row wants the same
    // "timed out after 150 ms" as for a body that merely sleeps.
    sigprocmask(SIG_BLOCK, &all, nullptr);
    for (;;) asm volatile("" ::: "memory"); // a busy loop the compiler keeps
}
QK_TEST(raises_sigalrm) { raise(SIGALRM); }
QK_TEST(expects_abort_and_aborts) {
    QK_EXPECT_SIGNAL(SIGABRT);
    QK_ASSERT(1 == 1); // later assertions keep the expectation
    std::abort();
}
// Stating the expectation is itself recorded as the last assertion, which is where the row's "ends
// by signal SIGABRT" comes from. Returning leaves it unmet, so the test fails with sig 0.
QK_TEST(expects_abort_and_returns) { QK_EXPECT_SIGNAL(SIGABRT); }
QK_TEST(expects_segv_and_aborts) {
    QK_EXPECT_SIGNAL(SIGSEGV);
    std::abort();
}
QK_TEST(segfaults_unprepared) { raise(SIGSEGV); }
// exit() runs the exit handlers and flushes stdio, _exit() in the next body does neither. Both
// leave status 0, and both must count as failures: a zero status does not prove that the body
// reached its end.
QK_TEST(exits_early) { std::exit(0); }
QK_TEST(underscore_exits_early) { _exit(0); }
QK_TEST(crashes_after_assertions) {
    int *p = &test->is_fail;
    QK_ASSERT(p != nullptr);
    // A passing assertion leaves its condition and message behind too. The row finds them again
    // after the crash as "*p == 0" and "last assertion: not failed yet".
    QK_ASSERT_MSG(*p == 0, "not failed yet");
    raise(SIGSEGV);
}
QK_TEST(expectation_fails_then_segfaults) {
    int len = 4;
    QK_EXPECT_INT_EQ(len, 3); // goes on
    raise(SIGSEGV);
}
QK_TEST(sleeps_600_ms) { usleep(600 * 1000); }
QK_TEST(prints_and_writes_in_turn) {
    std::printf("printed ");
    // write() bypasses stdio. If printf held its text back in a buffer, "written " would overtake
    // "printed " and the captured text would come out in the wrong order.
    QK_ASSERT(write(1, "written ", 8) == 8);
    std::fputs("put\n", stdout);
    // Whatever is done to stdout to keep the order, it must still sit on descriptor 1.
    QK_ASSERT_INT_EQ(fileno(stdout), 1);
}
QK_TEST(prints_without_a_newline_then_aborts) {
    std::printf("no newline yet");
    // abort() does not return through the normal exit path that flushes stdio, so the text can
    // only be seen if it left the buffer when it was printed.
    std::abort();
}
QK_TEST(prints_then_hangs) {
    std::printf("still running");
    for (;;) pause();
}
QK_TEST(prints_2mib_into_its_own_file) {
    int fd = memfd_create("own", 0);
    // dup2 puts the memory file in place of descriptor 1, so from here on stdout no longer leads
    // to the runner's capture.
    QK_ASSERT(fd >= 0 && dup2(fd, 1) == 1);
    std::string line(1023, 'y');
    for (int i = 0; i < 2048; ++i) std::printf("%s\n", line.c_str());
    // The size is taken from the file, so bytes still in the stdio buffer would be missing from
    // it. 2048 lines of 1023 characters plus a newline make 2048 * 1024 bytes.
    std::fflush(stdout);
    QK_ASSERT_INT_EQ(lseek(fd, 0, SEEK_END), 2048 * 1024);
}
QK_TEST(prints_past_the_limit_and_checks) {
    std::string line(1023, 'z');
    for (int i = 0; i < 1025; ++i) std::printf("%s\n", line.c_str()); // 1 KiB past 1 MiB
    // The output is far more than "z", so this must fail. What the case looks at is the message,
    // which has to mention that output past the limit was not kept.
    QK_ASSERT_OUTPUT_EQ("z");
}
QK_TEST(reopens_stdout) {
    std::printf("kept ");
    // mkstemp writes the generated name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char path[] = "/tmp/qk-reopened-XXXXXX";
    int fd = mkstemp(path);
    QK_ASSERT(fd >= 0);
    close(fd);
    QK_ASSERT(std::freopen(path, "w", stdout) != nullptr);
    std::printf("into the file\n");
    // Closing flushes the text to the file and returns 0 only if that worked. stdout cannot be
    // used after this, so the rest of the body reads the file back through a stream of its own.
    QK_ASSERT(std::fclose(stdout) == 0);
    FILE *back = std::fopen(path, "r");
    char got[32] = "";
    QK_ASSERT(back != nullptr && std::fgets(got, sizeof got, back) != nullptr);
    std::fclose(back);
    unlink(path);
    QK_ASSERT_STR_EQ(got, "into the file\n");
}
// Fails without any assertion, so both the condition and the message stay null in the record.
QK_TEST(fails_silently) { test_fail(test); }
// The body returns normally and no assertion has failed. The flag set here in the child is the
// only sign of failure, and it has to show up in the record that the runner's side reads.
QK_TEST(marks_itself_failed) { test->is_fail = 1; }
QK_TEST(prints_and_fails) {
    std::printf("hello from the test\n");
    QK_ASSERT_MSG(false, "see the output");
}
QK_TEST(prints_a_lot) {
    std::string line(1023, 'x');
    // A write of this size blocks once a pipe is full, so the body can only finish if its output
    // is taken up while it is still running, even when debug is off.
    for (int i = 0; i < 2048; ++i) std::printf("%s\n", line.c_str()); // 2 MiB, > any pipe
}
QK_TEST(closes_stdout) {
    // The row wants a pass: printing to a closed descriptor loses the text but is no failure, and
    // the later assertion is still recorded as "true".
    close(1);
    std::printf("into the void\n");
    QK_ASSERT(true);
}
QK_TEST(leaves_a_sleeping_child) {
    // The forked process inherits the open descriptors and never ends by itself. A runner that
    // waited for every copy of stdout to be closed would hang here, while the row wants a normal
    // pass.
    pid_t pid = fork();
    if (pid == 0) {
        for (;;) pause();
    }
    QK_ASSERT(pid > 0);
}
QK_TEST(long_message) {
    static char msg[3000];
    // The static array starts zeroed and its last byte is left alone, which makes a terminated
    // string of 2999 characters.
    std::memset(msg, 'm', sizeof msg - 1);
    QK_ASSERT_MSG(false, msg);
}

// ---- Running one test ---------------------------------------------------

struct Setup {
    // In milliseconds. Rows that don't set a limit of their own pass 0.
    int timeout = 0;
    int debug = QK_DEBUG_OFF;
    // A signal expected from outside the body, before it starts; 0 means none. QK_EXPECT_SIGNAL
    // states the same from within.
    int expected_signum = 0;
};

// The settings are written into the record before exec_test starts it, as the child and the time
// limit depend on them. The caller reaches the finished record through the returned Ran and calls
// no test_del for it.
Ran run(const char *name, t_test_fn *fn, Setup setup = {}) {
    t_test *test = test_create(name, fn);
    test->timeout = setup.timeout;
    test->debug = setup.debug;
    test->expected_signum = setup.expected_signum;
    return exec_test(test);
}

// ---- Cases ----------------------------------------------------------------

struct Case {
    const char *name;
    t_test_fn *fn;
    Setup setup;
    int is_fail;
    // Independent of is_fail. An expected abort gives is_fail 0 with SIGABRT, a body that returns
    // although it announced an abort gives is_fail 1 with 0, and a timeout is entered as SIGALRM.
    int sig;
    const char *cond; // exact, or nullptr for "(null)"
    const char *msg;  // exact, or nullptr for "(null)"
};

// The inner braces are timeout, debug and expected signal in that order, so {150, 0, 0} is a limit
// of 150 ms and {0, 0, SIGSEGV} an expectation set before the run.
const Case kCases[] = {
    {"passes", passes, {}, 0, 0, "1 + 1 == 2", nullptr},
    {"fails_with_message", fails_with_message, {}, 1, 0, "one == 2", "one is not two"},
    {"fails_condition", fails_condition, {}, 1, 0, "x == 3", nullptr},
    {"fails_then_would_continue", fails_then_would_continue, {}, 1, 0, "false", nullptr},
    {"segfaults", segfaults, {}, 1, SIGSEGV, nullptr, "killed by SIGSEGV"},
    {"aborts", aborts, {}, 1, SIGABRT, nullptr, "killed by SIGABRT"},
    {"bus_error", bus_error, {}, 1, SIGBUS, nullptr, "killed by SIGBUS"},
    {"hangs", hangs, {150, 0, 0}, 1, SIGALRM, nullptr, "timed out after 150 ms"},
    {"blocks_signals_and_spins", blocks_signals_and_spins, {150, 0, 0}, 1, SIGALRM, nullptr,
     "timed out after 150 ms"},
    {"raises_sigalrm", raises_sigalrm, {}, 1, SIGALRM, nullptr, "killed by SIGALRM"},
    {"expects_abort_and_aborts", expects_abort_and_aborts, {}, 0, SIGABRT, "1 == 1", nullptr},
    {"expected_at_registration", segfaults_unprepared, {0, 0, SIGSEGV}, 0, SIGSEGV, nullptr,
     nullptr},
    {"expects_abort_and_returns", expects_abort_and_returns, {}, 1, 0, "ends by signal SIGABRT",
     "expected SIGABRT, but the test returned; last assertion: ends by signal SIGABRT"},
    {"expects_segv_and_aborts", expects_segv_and_aborts, {}, 1, SIGABRT,
     "ends by signal SIGSEGV",
     "expected SIGSEGV, killed by SIGABRT; last assertion: ends by signal SIGSEGV"},
    {"timeout_is_no_expected_alarm", hangs, {150, 0, SIGALRM}, 1, SIGALRM, nullptr,
     "timed out after 150 ms"},
    {"exits_early", exits_early, {}, 1, 0, nullptr,
     "exited with status 0 before the end of the test"},
    {"underscore_exits_early", underscore_exits_early, {}, 1, 0, nullptr,
     "exited with status 0 before the end of the test"},
    {"crashes_after_assertions", crashes_after_assertions, {}, 1, SIGSEGV, "*p == 0",
     "killed by SIGSEGV (after this point); last assertion: not failed yet"},
    // A time limit is the test's whole limit, not a tenth of it.
    {"sleeps_600_ms_under_1000", sleeps_600_ms, {1000, 0, 0}, 0, 0, nullptr, nullptr},
    {"fails_silently", fails_silently, {}, 1, 0, nullptr, nullptr},
    {"marks_itself_failed", marks_itself_failed, {}, 1, 0, nullptr, nullptr},
    {"prints_a_lot", prints_a_lot, {}, 0, 0, nullptr, nullptr},
    {"closes_stdout", closes_stdout, {}, 0, 0, "true", nullptr},
    {"leaves_a_sleeping_child", leaves_a_sleeping_child, {}, 0, 0, "pid > 0", nullptr},
    {"no_body", nullptr, {}, 1, 0, nullptr, "the test has no body"},
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class RunnerCase : public ::testing::TestWithParam<Case> {};

TEST_P(RunnerCase, EndsAsExpected) {
    const Case &c = GetParam();
    Ran ran = run(c.name, c.fn, c.setup);
    EXPECT_EQ(ran.t()->is_fail, c.is_fail);
    EXPECT_EQ(ran.t()->sig, c.sig);
    EXPECT_EQ(ran.cond(), c.cond ? c.cond : "(null)");
    EXPECT_EQ(ran.msg(), c.msg ? c.msg : "(null)");
    EXPECT_EQ(ran.t()->run, nullptr);
    // waitpid sets errno only when it fails, so an old ECHILD must not be able to satisfy the
    // check below. A result of 0 would mean a child is still running, and a pid that one had ended
    // without being reaped; only -1 with ECHILD means there is none.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child of the runner is left";
    EXPECT_EQ(errno, ECHILD);
}

// The row's name becomes part of the test's name, so it has to be unique in the table and consist
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Runner, RunnerCase, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Runner, TimeoutIsToldApartFromARealAlarm) {
    // Both records end up with SIGALRM in sig, so only timed_out separates a limit that ran out
    // from an alarm the body raised itself.
    Ran timed = run("hangs", hangs, {100, 0, 0});
    Ran alarmed = run("raises", raises_sigalrm);
    EXPECT_EQ(timed.t()->sig, SIGALRM);
    EXPECT_EQ(alarmed.t()->sig, SIGALRM);
    EXPECT_EQ(timed.t()->timed_out, 1);
    EXPECT_EQ(alarmed.t()->timed_out, 0);
    Ran expected = run("raises", raises_sigalrm, {0, 0, SIGALRM});
    EXPECT_EQ(expected.t()->is_fail, 0) << "a test that really dies of SIGALRM can expect it";
}

TEST(Runner, ChildGetsDefaultSignalHandling) {
    // A handler in the runner (or a sanitizer's) must not hide the crash.
    struct sigaction ignore {}, old_segv {}, old_abrt {};
    // Ignored signals and the signal mask are inherited across fork. Without a reset in the child,
    // raise(SIGSEGV) would simply return and the body would pass, and the blocked SIGALRM would
    // stay pending.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGSEGV, &ignore, &old_segv);
    sigaction(SIGABRT, &ignore, &old_abrt);
    sigset_t block, old_mask;
    sigemptyset(&block);
    sigaddset(&block, SIGALRM);
    sigprocmask(SIG_BLOCK, &block, &old_mask);
    Ran segv = run("segv", segfaults_unprepared);
    Ran alrm = run("alrm", raises_sigalrm);
    // The handlers and the mask belong to the whole test process, so they are put back before the
    // results are checked and before other tests run.
    sigaction(SIGSEGV, &old_segv, nullptr);
    sigaction(SIGABRT, &old_abrt, nullptr);
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    EXPECT_EQ(segv.t()->sig, SIGSEGV);
    EXPECT_EQ(alrm.t()->sig, SIGALRM);
}

TEST(Runner, AFailureThenASignalKeepsBoth) {
    // The expectation's texts stand, and so does the signal that ended the
    // test: it is reported as the crash it was, not as a plain failure.
    Ran ran = run("fails then crashes", expectation_fails_then_segfaults);
    EXPECT_EQ(ran.t()->is_fail, 1);
    EXPECT_EQ(ran.t()->sig, SIGSEGV);
    EXPECT_EQ(ran.type(), "SEGV");
    EXPECT_EQ(ran.cond(), "len == 3");
    EXPECT_NE(ran.msg().find("got 4"), std::string::npos) << ran.msg();
}

TEST(Runner, LongMessagesArriveCut) {
    Ran ran = run("long", long_message);
    EXPECT_EQ(ran.t()->is_fail, 1);
    // Of the 2999 characters the body passes, the first 1024 are kept, with no mark for the cut.
    EXPECT_EQ(ran.msg(), std::string(1024, 'm'));
}

TEST(Runner, OutputIsCapturedAndKeptOnlyForDebug) {
    Ran quiet = run("prints", prints_and_fails);
    EXPECT_EQ(quiet.t()->output, nullptr);
    Ran debug = run("prints", prints_and_fails, {0, QK_DEBUG_OUTPUT, 0});
    ASSERT_NE(debug.t()->output, nullptr);
    EXPECT_EQ(std::string(debug.t()->output, debug.t()->output_len), "hello from the test\n");
    EXPECT_EQ(debug.msg(), "see the output");
}

TEST(Runner, OutputBeyondTheKeptSizeIsCountedNotHeld) {
    Ran ran = run("a lot", prints_a_lot, {0, QK_DEBUG_OUTPUT, 0});
    ASSERT_NE(ran.t()->output, nullptr);
    std::string out(ran.t()->output, ran.t()->output_len);
    EXPECT_EQ(out.substr(0, 1024), std::string(1023, 'x') + "\n");
    // The body prints 2048 * 1024 = 2097152 bytes. Taking away the 65536 that are kept here leaves
    // the 2031616 of the notice.
    EXPECT_NE(out.find("[2031616 more bytes not kept]"), std::string::npos) << out.substr(65530);
}

TEST(Runner, PrintedOutputReachesTheCaptureAtOnceAndInOrder) {
    // printf and write(2) interleave as written, and nothing printed waits
    // in a buffer that a crash or a timeout would lose.
    Ran turns = run("turns", prints_and_writes_in_turn, {0, QK_DEBUG_OUTPUT, 0});
    EXPECT_EQ(turns.t()->is_fail, 0) << turns.msg();
    EXPECT_EQ(turns.output(), "printed written put\n");
    Ran aborted = run("aborts", prints_without_a_newline_then_aborts, {0, QK_DEBUG_OUTPUT, 0});
    EXPECT_EQ(aborted.t()->sig, SIGABRT);
    EXPECT_EQ(aborted.output(), "no newline yet");
    Ran reopened = run("reopens", reopens_stdout, {0, QK_DEBUG_OUTPUT, 0});
    EXPECT_EQ(reopened.t()->is_fail, 0) << reopened.msg();
    // Only what was printed before freopen belongs to the capture. The later text went to the
    // temporary file, which the body has checked itself.
    EXPECT_EQ(reopened.output(), "kept ");
    Ran hung = run("hangs", prints_then_hangs, {150, QK_DEBUG_OUTPUT, 0});
    EXPECT_EQ(hung.t()->timed_out, 1);
    EXPECT_EQ(hung.output(), "still running");
}

TEST(Runner, PastTheLimitPrintedOutputIsCountedAndARedirectGetsItAll) {
    Ran ran = run("a lot", prints_a_lot, {0, QK_DEBUG_OUTPUT, 0});
    // This count is measured against 1 MiB, not against the 65536 bytes of the debug output:
    // 2097152 - 1048576 = 1048576 bytes dropped.
    EXPECT_EQ(ran.t()->output_dropped, 2048u * 1024 - (1u << 20));
    Ran checked = run("checks", prints_past_the_limit_and_checks);
    EXPECT_EQ(checked.t()->is_fail, 1);
    EXPECT_NE(checked.msg().find("(the output past the first 1048576 bytes is not kept)"),
              std::string::npos)
        << checked.msg();
    Ran own = run("own file", prints_2mib_into_its_own_file);
    EXPECT_EQ(own.t()->is_fail, 0) << own.msg();
    // Bytes that went to the body's own file never passed through the capture, so none of them may
    // be counted as dropped.
    EXPECT_EQ(own.t()->output_dropped, 0u);
}

TEST(Runner, InProcessDebugRunsTheBodyHere) {
    // With no child around the body, a crash or an exit would take the test program down with it.
    // Only bodies that return or fail by assertion can be used here.
    Ran ok = run("passes", passes, {0, QK_DEBUG_INPROCESS, 0});
    EXPECT_EQ(ok.t()->is_fail, 0);
    Ran failed = run("fails", fails_with_message, {0, QK_DEBUG_INPROCESS, 0});
    EXPECT_EQ(failed.t()->is_fail, 1);
    EXPECT_EQ(failed.cond(), "one == 2");
    EXPECT_EQ(failed.msg(), "one is not two");
    Ran expects = run("expects", expects_abort_and_returns, {0, QK_DEBUG_INPROCESS, 0});
    EXPECT_EQ(expects.t()->is_fail, 1);
}

TEST(Runner, RerunningATestStartsAfresh) {
    t_test *test = test_create("again", fails_with_message);
    t_qk_lst_elem *elem = qk_lst_create_elem(test);
    test_exec(elem);
    EXPECT_EQ(test->is_fail, 1);
    // The same record is run again with another body, so the message and the failure flag of the
    // first run have to be cleared by test_exec itself.
    test->fn = passes;
    test_exec(elem);
    EXPECT_EQ(test->is_fail, 0);
    EXPECT_STREQ(test->last_assert_cond, "1 + 1 == 2");
    EXPECT_EQ(test->msg, nullptr);
    // The element holds the test, and test_del is passed along to release it, so the test must not
    // be deleted separately.
    qk_lstelem_del(elem, test_del);
}

TEST(Runner, AssertionsOutsideARunOnlyRecord) {
    t_test *test = test_create("outside", nullptr);
    // No test_exec has taken place, so the values go straight into the record and can be read back
    // at once.
    test_assert_prep(test, "cond", "msg", SIGBUS);
    EXPECT_STREQ(test->last_assert_cond, "cond");
    EXPECT_STREQ(test->msg, "msg");
    EXPECT_EQ(test->expected_signum, SIGBUS);
    test_fail(test); // returns: there is no run to end
    EXPECT_EQ(test->is_fail, 1);
    test_del(test);
}

} // namespace
