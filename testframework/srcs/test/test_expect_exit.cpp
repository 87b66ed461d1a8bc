// SPDX-License-Identifier: MIT
// test_expect_exit: from here on the test passes exactly when its process
// exits with `status` before the body's end. The expectation goes to the
// result channel at once, so that the runner knows it however the process
// ends; it replaces an expected signal (and a later QK_EXPECT_SIGNAL
// replaces it).
#include "test/test_run.hpp"

extern "C" void test_expect_exit(t_test *test, int status) {
    if (test == nullptr) return;
    test->expected_signum = 0;
    test->expects_exit = 1;
    test->exit_status = status;
    qk::RunContext *run = qk::context(test);
    if (run == nullptr || run->channel == nullptr) return;
    qk::Channel *channel = run->channel;
    __atomic_store_n(&channel->exit_status, status, __ATOMIC_RELEASE);
    __atomic_store_n(&channel->expected_signum, 0, __ATOMIC_RELEASE);
    __atomic_store_n(&channel->expects_exit, 1, __ATOMIC_RELEASE);
}
