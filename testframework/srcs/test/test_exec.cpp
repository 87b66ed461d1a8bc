// SPDX-License-Identifier: MIT
// test_exec and the verdict: how a test ended, in the fields the report reads.
//
// A test passes only when its own process came back through the runner with
// no failure recorded by any process of the test, or, when it expects a
// signal, exactly when that signal ended it. Everything else is a failure
// with a reason: a signal, the time limit (sig SIGALRM with timed_out set,
// so that a real SIGALRM is not taken for a timeout), an exit before the
// end of the body, a garbled channel, or a runner that could not start it.
//
// With QK_DEBUG_INPROCESS the body runs in this process, with no time limit
// and no capture, for a debugger; a failed assertion then jumps back here,
// which C bodies tolerate and C++ bodies should avoid (run them isolated).
//
// Texts are stored in the test's `report` block (test_result.cpp).
#include "qk_report.hpp"
#include "test/test_run.hpp"
#include "mock/mock_script.hpp"

#include <algorithm>

#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>

namespace {

// Texts of the run: a failure, a skip or the last prepared assertion.
struct Told {
    bool set = false;
    const char *cond = nullptr;
    const char *msg = nullptr;
    const char *file = nullptr; // null: no place
    int line = 0;
};

// What the run says: read from the result channel of an isolated test
// (checked: a body can scribble over its pages), or gathered by the
// in-process run. The verdict is decided from this alone.
struct Said {
    bool valid = false;
    bool done = false; // the body came back (returned, failed or skipped)
    int failures = 0;
    int expected = 0;
    bool expects_exit = false;
    int exit_status = 0;
    int crash_signal = 0; // a crash signal the sanitizer's handler took, before its exit
    Told skip; // the skip's reason and place, when the test skipped
    Told fail; // the first failure, when complete
    Told prep; // the last prepared assertion
    const char *detail = nullptr; // the first failure's lines of detail (a diff), or null
    int reached_line = 0;         // the last check passed, when there was one
    char reached_file[qk::kFileMax] = "";
    const qk::Channel *channel = nullptr; // the failures after the first, when isolated
    int err_fd = -1; // the capture of standard error for QK_EXPECT_STDERR, when isolated
};

Told told(const qk::Texts &texts, bool with_place) {
    Told t;
    t.set = true;
    t.cond = texts.has_cond ? texts.cond : nullptr;
    t.msg = texts.has_msg ? texts.msg : nullptr;
    if (with_place && texts.file[0] != '\0') {
        t.file = texts.file;
        t.line = texts.line;
    }
    return t;
}

// The first failure's detail, when it has one and it ends inside its room.
const char *detail_of(const qk::Channel *channel) {
    if (__atomic_load_n(&channel->has_detail, __ATOMIC_ACQUIRE) == 0) return nullptr;
    return strnlen(channel->detail, qk::kDetailMax) < qk::kDetailMax ? channel->detail : nullptr;
}

Said read_channel(const qk::Channel *channel) {
    Said said;
    if (channel == nullptr || channel->magic != qk::kMagic) return said;
    said.valid = true;
    said.channel = channel;
    said.done = __atomic_load_n(&channel->done, __ATOMIC_ACQUIRE) != 0;
    said.failures = __atomic_load_n(&channel->failures, __ATOMIC_ACQUIRE);
    said.expected = channel->expected_signum;
    said.expects_exit = __atomic_load_n(&channel->expects_exit, __ATOMIC_ACQUIRE) != 0;
    said.exit_status = __atomic_load_n(&channel->exit_status, __ATOMIC_ACQUIRE);
    said.crash_signal = __atomic_load_n(&channel->crash_signal, __ATOMIC_ACQUIRE);
    if (__atomic_load_n(&channel->skipped, __ATOMIC_ACQUIRE) == 2)
        said.skip = told(channel->skip, true);
    if (__atomic_load_n(&channel->ready, __ATOMIC_ACQUIRE) != 0) {
        said.fail = told(channel->fail, true);
        said.detail = detail_of(channel);
    }
    if (__atomic_load_n(&channel->has_prep, __ATOMIC_ACQUIRE) != 0)
        said.prep = told(channel->prep, false);
    int reached = __atomic_load_n(&channel->reached_line, __ATOMIC_ACQUIRE);
    if (reached > 0) {
        size_t n = strnlen(channel->reached_file, sizeof channel->reached_file - 1);
        std::memcpy(said.reached_file, channel->reached_file, n);
        said.reached_file[n] = '\0';
        said.reached_line = n > 0 ? reached : 0;
    }
    return said;
}

// A runner-made reason, then "(after this point)" when the test had reached
// a place (its last passed check or checkpoint), which becomes the failure's
// place, and the last prepared assertion: a crash still points into the body,
// "t.c:40: killed by SIGSEGV (after this point); last assertion: *p == 0".
void fail_with(t_test *test, const Said &said, const char *reason) {
    char text[2 * qk::kTextMax + 160];
    const char *cond = said.prep.cond;
    const char *last = said.prep.msg != nullptr ? said.prep.msg : cond;
    const char *file = said.reached_line > 0 ? said.reached_file : nullptr;
    const char *after = file != nullptr ? " (after this point)" : "";
    if (last != nullptr)
        std::snprintf(text, sizeof text, "%s%s; last assertion: %s", reason, after, last);
    else
        std::snprintf(text, sizeof text, "%s%s", reason, after);
    test->is_fail = 1;
    qk::store_texts(test, cond, text, file, said.reached_line);
}

// The failures after the first, one a line with control characters escaped,
// and how many did not fit; null when there were none (or no memory).
char *more_text(const qk::Channel *channel) {
    int32_t used = __atomic_load_n(&channel->more_used, __ATOMIC_ACQUIRE);
    int32_t lost = __atomic_load_n(&channel->more_lost, __ATOMIC_ACQUIRE);
    size_t end = used > 0 ? std::min(static_cast<size_t>(used), qk::kMoreMax) : 0;
    if (end == 0 && lost <= 0) return nullptr;
    // Escaping takes at most 4 bytes a byte; the line of the lost ones 64.
    constexpr size_t room = 4 * qk::kMoreMax;
    auto *text = static_cast<char *>(std::malloc(room + 64));
    if (text == nullptr) return nullptr;
    size_t len = 0;
    char record[qk::kTextMax + qk::kFileMax + 16];
    for (size_t at = 0; at < end;) {
        size_t n = strnlen(channel->more + at, end - at);
        size_t take = std::min(n, sizeof record - 1);
        std::memcpy(record, channel->more + at, take);
        record[take] = '\0';
        at += n + 1;
        if (take == 0) continue; // reserved by a process that did not live to write it
        if (len + 2 >= room) break;
        len += qk::escape_name(record, text + len, room - len - 1);
        text[len++] = '\n';
    }
    if (lost > 0)
        len += static_cast<size_t>(
            std::snprintf(text + len, 64, "(%d more failures not kept)\n", static_cast<int>(lost)));
    if (len > 0 && text[len - 1] == '\n') --len;
    text[len] = '\0';
    return text;
}

void keep_prep(t_test *test, const Said &said) {
    qk::store_texts(test, said.prep.cond, said.prep.msg, nullptr, 0);
}

} // namespace

namespace qk {

struct SignalName {
    int sig;
    const char *name;
};

constexpr SignalName kSignalNames[] = {
    {SIGABRT, "SIGABRT"}, {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},   {SIGALRM, "SIGALRM"},
    {SIGFPE, "SIGFPE"},   {SIGILL, "SIGILL"},   {SIGKILL, "SIGKILL"}, {SIGTERM, "SIGTERM"},
    {SIGINT, "SIGINT"},   {SIGPIPE, "SIGPIPE"}, {SIGTRAP, "SIGTRAP"}, {SIGUSR1, "SIGUSR1"},
    {SIGUSR2, "SIGUSR2"}, {SIGHUP, "SIGHUP"},   {SIGQUIT, "SIGQUIT"}, {SIGSYS, "SIGSYS"},
    {SIGXCPU, "SIGXCPU"}, {SIGXFSZ, "SIGXFSZ"}, {SIGSTOP, "SIGSTOP"}, {SIGTSTP, "SIGTSTP"},
    {SIGTTIN, "SIGTTIN"}, {SIGTTOU, "SIGTTOU"},
};

const char *signal_name(int sig, char (&spare)[24]) {
    for (const SignalName &entry : kSignalNames)
        if (entry.sig == sig) return entry.name;
    std::snprintf(spare, sizeof spare, "signal %d", sig);
    return spare;
}

namespace {

// How the run ended and what it said, into the fields the report reads.
void verdict(t_test *test, const Said &said, const Ending &ending, int timeout_ms) {
    char spare[24];
    char spare2[24];
    char reason[200];
    test->is_fail = 0;
    test->skipped = 0;
    if (said.valid) {
        test->expected_signum = said.expected;
        test->expects_exit = said.expects_exit ? 1 : 0;
        test->exit_status = said.exit_status;
    }
    int expected = test->expected_signum;
    // "expected exit status 3, " before what happened instead.
    char wanted[48] = "";
    if (test->expects_exit)
        std::snprintf(wanted, sizeof wanted, "expected exit status %d, ", test->exit_status);

    if (ending.start_errno != 0) {
        std::snprintf(reason, sizeof reason, "the test could not be started: %s",
                      std::strerror(ending.start_errno));
        return fail_with(test, said, reason);
    }
    if (ending.timed_out) {
        test->sig = SIGALRM;
        test->timed_out = 1;
        if (ending.stop_sig != 0)
            std::snprintf(reason, sizeof reason, "timed out after %d ms, stopped by %s", timeout_ms,
                          signal_name(ending.stop_sig, spare));
        else
            std::snprintf(reason, sizeof reason, "timed out after %d ms", timeout_ms);
        return fail_with(test, said, reason);
    }
    if (!said.valid) return fail_with(test, said, "the test garbled its report to the runner");
    // The signal that ended the test: the kernel's word, or the crash a
    // sanitizer reported before it exited with a status of its own.
    int killed_by = WIFSIGNALED(ending.status) ? WTERMSIG(ending.status) : said.crash_signal;
    if (said.failures > 0) { // the first failure stands, however the test ended
        test->is_fail = 1;
        if (killed_by > 0) test->sig = killed_by;
        char *more = said.channel != nullptr ? more_text(said.channel) : nullptr;
        if (said.fail.set)
            store_texts(test, said.fail.cond, said.fail.msg, said.fail.file, said.fail.line, more,
                        said.detail);
        std::free(more);
        return;
    }
    if (killed_by > 0) {
        int sig = killed_by;
        test->sig = sig;
        if (expected != 0 && sig == expected) return keep_prep(test, said);
        if (expected != 0)
            std::snprintf(reason, sizeof reason, "expected %s, killed by %s",
                          signal_name(expected, spare), signal_name(sig, spare2));
        else
            std::snprintf(reason, sizeof reason, "%skilled by %s", wanted, signal_name(sig, spare));
        return fail_with(test, said, reason);
    }
    if (!said.done) {
        int status = WIFEXITED(ending.status) ? WEXITSTATUS(ending.status) : -1;
        if (test->expects_exit && status == test->exit_status) return keep_prep(test, said);
        if (test->expects_exit)
            std::snprintf(reason, sizeof reason, "%sexited with status %d", wanted, status);
        else
            std::snprintf(reason, sizeof reason, "exited with status %d before the end of the test",
                          status);
        return fail_with(test, said, reason);
    }
    if (said.skip.set) { // skipped, whatever it expected
        test->skipped = 1;
        store_texts(test, nullptr, said.skip.msg, said.skip.file, said.skip.line);
        return;
    }
    if (test->expects_exit) {
        std::snprintf(reason, sizeof reason, "%sbut the test returned", wanted);
        return fail_with(test, said, reason);
    }
    if (expected != 0) {
        std::snprintf(reason, sizeof reason, "expected %s, but the test returned",
                      signal_name(expected, spare));
        return fail_with(test, said, reason);
    }
    keep_prep(test, said);
}

// The verdict: isolated and in-process runs alike come here. A test that
// checks its standard error is judged on it after the rest (judge_stderr):
// it fails there only when it passed otherwise.
void decide(t_test *test, const Said &said, const Ending &ending, int timeout_ms) {
    verdict(test, said, ending, timeout_ms);
    if (said.channel != nullptr) judge_stderr(test, said.channel, said.err_fd);
}

} // namespace

void judge(t_test *test, const Channel *channel, const Ending &ending, int timeout_ms,
           int err_fd) {
    Said said = read_channel(channel);
    said.err_fd = err_fd;
    decide(test, said, ending, timeout_ms);
}

void judge_in_process(t_test *test, const RunContext &run, const Ending &ending, bool returned) {
    Said said;
    said.valid = true;
    said.done = returned;
    said.expected = test->expected_signum;
    said.expects_exit = test->expects_exit != 0;
    said.exit_status = test->exit_status;
    said.prep = {true, test->last_assert_cond, test->msg, nullptr, 0};
    if (run.failed_once) {
        said.failures = 1;
        said.fail = {true, run.kept_cond, run.kept_msg, test->fail_file, test->fail_line};
        said.detail = test->fail_detail;
    } else if (run.skipped_once) {
        said.skip = {true, nullptr, test->msg, test->fail_file, test->fail_line};
    } else if (test->is_fail != 0) { // the body marked itself failed
        said.failures = 1;
        said.fail = said.prep;
    }
    if (run.reached_file != nullptr) {
        size_t n = strnlen(run.reached_file, sizeof said.reached_file - 1);
        std::memcpy(said.reached_file, run.reached_file, n);
        said.reached_file[n] = '\0';
        said.reached_line = n > 0 ? run.reached_line : 0;
    }
    decide(test, said, ending, 0);
}

// The body in this process: a failed assertion or a skip jumps back here
// (its texts were stored when it happened); then the verdict of an isolated
// test that came back through the runner, from what the run recorded. A
// body that ends the process gets its verdict from `guard` (see
// test_debug_exit.cpp).
void run_in_process(t_test *test, DebugGuard *guard) {
    RunContext run{};
    run.in_process = 1;
    run.out_fd = -1;
    run.err_fd = -1;
    test->run = &run;
    std::fflush(nullptr);
    debug_guard_arm(guard, test, &run);
    if (setjmp(run.jump) == 0) {
        if (test->setup != nullptr) test->setup(test);
        run.setup_done = 1;
        test->fn(test);
    }
    if (run.setup_done && test->teardown != nullptr && setjmp(run.jump) == 0) {
        run.in_teardown = 1;
        test->teardown(test);
    }
    if (setjmp(run.jump) == 0) finish_mocks(test); // nothing of a script reaches the next test
    debug_guard_arm(guard, nullptr, nullptr);
    std::fflush(nullptr);
    test->run = nullptr;
    judge_in_process(test, run, Ending{}, true);
}

} // namespace qk

extern "C" void test_exec(t_qk_lst_elem *elem) {
    if (elem == nullptr || elem->data == nullptr) return;
    auto *test = static_cast<t_test *>(elem->data);
    qk::Options options;
    qk::Runner runner(options);
    runner.run(&test, 1, nullptr, nullptr);
}
