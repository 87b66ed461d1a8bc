// SPDX-License-Identifier: MIT
// test_assert_prep, qk_checkpoint_at, test_fail and test_fail_at: what an
// assertion does inside a test body.
//
// test_assert_prep keeps the caller's pointers (no copy) and, while the
// runner runs the test, copies the texts into the result channel, so that
// the last prepared assertion is known even if the body then crashes.
// qk_checkpoint_at notes the place of a check that passed (or a checkpoint) in the
// channel the same way: a crash then names the last place the test reached
// (in --debug's in-process run, so does an exit, through the run's context).
// A failure's texts are copied into the channel when it happens; the first
// failure of a test is final. A fatal failure ends the test's process with
// _exit after the teardown: nothing unwinds through the body's frames, which
// keeps C++ bodies well defined. Outside a run a failure only marks the test.
#include "test/test_run.hpp"

extern "C" {

void test_assert_prep(t_test *test, const char *cond, const char *msg, int expected_signum) {
    if (test == nullptr) return;
    test->last_assert_cond = cond;
    test->msg = msg;
    test->expected_signum = expected_signum;
    if (expected_signum != 0) test->expects_exit = 0;
    qk::RunContext *run = qk::context(test);
    if (run != nullptr) qk::channel_prep(run->channel, test);
}

void qk_checkpoint_at(t_test *test, const char *file, int line) {
    if (test == nullptr) return;
    qk::RunContext *run = qk::context(test);
    if (run == nullptr) return;
    if (run->in_process && file != nullptr) { // no channel: the text outlives the run
        run->reached_file = file;
        run->reached_line = line > 0 ? line : 1;
    }
    qk::channel_reach(run->channel, file, line);
}

void test_fail(t_test *test) {
    if (test == nullptr) return;
    qk::record_failure(test, nullptr, 0, true);
}

void test_fail_at(t_test *test, const char *file, int line, int fatal) {
    if (test == nullptr) return;
    qk::record_failure(test, file, line, fatal != 0);
}

} // extern "C"
