// test_exec: runs one test and records how it ended.
//
// Isolated (the default): the body runs in a child process (test_isolated,
// test_child) and the verdict is built here from what the child reported and
// how it ended. A test passes only when its body came back through the runner
// without a failed assertion, or, when it expects a signal, exactly when that
// signal ended it. Everything else is a failure with a reason: a signal, the
// time limit (reported as SIGALRM, with its own text so that it is not taken
// for a real SIGALRM), an exit before the end of the body, or a runner that
// could not start the test.
//
// With QK_DEBUG_INPROCESS the body runs in this process, with no time limit
// and no capture, for a debugger.
//
// Texts the runner writes or receives are stored in the test's `report`
// block, which the test owns; `last_assert_cond` and `msg` then point into it.
#include "test/test_run.hpp"

#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>

namespace {

struct SignalName {
    int sig;
    const char *name;
};

constexpr SignalName kSignalNames[] = {
    {SIGABRT, "SIGABRT"}, {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},   {SIGALRM, "SIGALRM"},
    {SIGFPE, "SIGFPE"},   {SIGILL, "SIGILL"},   {SIGKILL, "SIGKILL"}, {SIGTERM, "SIGTERM"},
    {SIGINT, "SIGINT"},   {SIGPIPE, "SIGPIPE"}, {SIGTRAP, "SIGTRAP"}, {SIGUSR1, "SIGUSR1"},
    {SIGUSR2, "SIGUSR2"}, {SIGHUP, "SIGHUP"},   {SIGQUIT, "SIGQUIT"}, {SIGSYS, "SIGSYS"},
    {SIGXCPU, "SIGXCPU"}, {SIGXFSZ, "SIGXFSZ"},
};

// "SIGSEGV", or "signal 42" for one without a name here.
const char *signal_name(int sig, char (&spare)[24]) {
    for (const SignalName &entry : kSignalNames)
        if (entry.sig == sig) return entry.name;
    std::snprintf(spare, sizeof spare, "signal %d", sig);
    return spare;
}

// Copies the texts into one block owned by the test and points the test's
// fields at it. When memory runs out the texts are left out, not the verdict.
void store_texts(t_test *test, const char *cond, const char *msg) {
    std::free(test->report);
    test->report = nullptr;
    test->last_assert_cond = nullptr;
    test->msg = nullptr;
    size_t cond_size = cond != nullptr ? std::strlen(cond) + 1 : 0;
    size_t msg_size = msg != nullptr ? std::strlen(msg) + 1 : 0;
    if (cond_size + msg_size == 0) return;
    auto *block = static_cast<char *>(std::malloc(cond_size + msg_size));
    if (block == nullptr) return;
    test->report = block;
    if (cond != nullptr) {
        std::memcpy(block, cond, cond_size);
        test->last_assert_cond = block;
    }
    if (msg != nullptr) {
        std::memcpy(block + cond_size, msg, msg_size);
        test->msg = block + cond_size;
    }
}

// A runner-made reason, followed by the last prepared assertion when there
// was one, so that a crash still points at a place in the body.
void fail_with(t_test *test, const qk::Outcome &out, const char *reason) {
    char text[2 * qk::kTextMax + 160];
    const char *cond = out.has_cond ? out.cond : nullptr;
    const char *last = out.has_msg ? out.msg : cond;
    if (last != nullptr)
        std::snprintf(text, sizeof text, "%s; last assertion: %s", reason, last);
    else
        std::snprintf(text, sizeof text, "%s", reason);
    test->is_fail = 1;
    store_texts(test, cond, text);
}

int effective_timeout(const t_test *test) {
    return test->timeout > 0 ? test->timeout : QK_DEFAULT_TIMEOUT_MS;
}

void judge(t_test *test, const qk::Outcome &out) {
    char spare[24];
    char spare2[24];
    char reason[160];
    if (out.got_report) test->expected_signum = out.expected_signum;
    int expected = test->expected_signum;

    if (out.start_errno != 0) {
        std::snprintf(reason, sizeof reason, "the test could not be started: %s",
                      std::strerror(out.start_errno));
        return fail_with(test, out, reason);
    }
    if (out.timed_out) {
        test->sig = SIGALRM;
        test->timed_out = 1;
        std::snprintf(reason, sizeof reason, "timed out after %d ms", effective_timeout(test));
        return fail_with(test, out, reason);
    }
    if (out.corrupt) return fail_with(test, out, "the test garbled its report to the runner");
    if (WIFSIGNALED(out.status)) {
        int sig = WTERMSIG(out.status);
        test->sig = sig;
        if (expected != 0 && sig == expected) {
            store_texts(test, out.has_cond ? out.cond : nullptr, out.has_msg ? out.msg : nullptr);
            return;
        }
        if (expected != 0)
            std::snprintf(reason, sizeof reason, "expected %s, killed by %s",
                          signal_name(expected, spare), signal_name(sig, spare2));
        else
            std::snprintf(reason, sizeof reason, "killed by %s", signal_name(sig, spare));
        return fail_with(test, out, reason);
    }
    if (!out.got_done) {
        std::snprintf(reason, sizeof reason, "exited with status %d before the end of the test",
                      WIFEXITED(out.status) ? WEXITSTATUS(out.status) : -1);
        return fail_with(test, out, reason);
    }
    if (out.is_fail) {
        test->is_fail = 1;
        store_texts(test, out.has_cond ? out.cond : nullptr, out.has_msg ? out.msg : nullptr);
        return;
    }
    if (expected != 0) {
        std::snprintf(reason, sizeof reason, "expected %s, but the test returned",
                      signal_name(expected, spare));
        return fail_with(test, out, reason);
    }
    store_texts(test, out.has_cond ? out.cond : nullptr, out.has_msg ? out.msg : nullptr);
}

void run_in_process(t_test *test) {
    qk::RunContext run{};
    run.report_fd = -1;
    test->run = &run;
    std::fflush(nullptr);
    if (setjmp(run.jump) == 0) test->fn(test);
    std::fflush(nullptr);
    test->run = nullptr;
    if (test->is_fail == 0 && test->expected_signum != 0) {
        char spare[24];
        char text[160];
        std::snprintf(text, sizeof text, "expected %s, but the test returned",
                      signal_name(test->expected_signum, spare));
        test->is_fail = 1;
        store_texts(test, test->last_assert_cond, text);
    }
}

void reset(t_test *test) {
    test->is_fail = 0;
    test->sig = 0;
    test->timed_out = 0;
    test->last_assert_cond = nullptr;
    test->msg = nullptr;
    std::free(test->report);
    test->report = nullptr;
    std::free(test->output);
    test->output = nullptr;
    test->output_len = 0;
    test->run = nullptr;
}

} // namespace

extern "C" void test_exec(t_qk_lst_elem *elem) {
    if (elem == nullptr || elem->data == nullptr) return;
    auto *test = static_cast<t_test *>(elem->data);
    reset(test);
    if (test->fn == nullptr) {
        test->is_fail = 1;
        store_texts(test, nullptr, "the test has no body");
        return;
    }
    if (test->debug == QK_DEBUG_INPROCESS) return run_in_process(test);

    qk::Outcome out; // the texts stay uninitialised until a record fills them
    qk::run_isolated(test, effective_timeout(test), test->debug == QK_DEBUG_OUTPUT, &out);
    judge(test, out);
    test->output = out.output;
    test->output_len = out.output_len;
}
