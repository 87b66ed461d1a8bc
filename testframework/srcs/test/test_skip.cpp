// SPDX-License-Identifier: MIT
// test_skip_at: a test that ends itself as skipped, with a reason.
//
// In the test's process the reason and place go to the result channel and
// the test ends there, as after a fatal failure: the suite's teardown runs,
// then the process ends. A failure recorded before the skip stands (the
// runner judges failures first). In the runner's own process (in-process
// debugging) the texts are stored at once and control jumps back to the
// runner. Outside a run the test is only marked.
#include "test/test_run.hpp"

#include <csetjmp>

extern "C" void test_skip_at(t_test *test, const char *file, int line, const char *reason) {
    if (test == nullptr) return;
    if (reason == nullptr) reason = "skipped";
    test->skipped = 1;
    qk::RunContext *run = qk::context(test);
    if (run == nullptr) return;
    if (run->in_process) {
        if (!run->failed_once && !run->skipped_once) {
            run->skipped_once = 1;
            qk::store_texts(test, nullptr, reason, file, line);
        }
        std::longjmp(run->jump, 1);
    }
    qk::channel_skip(run->channel, reason, file, line);
    qk::end_test(test);
}
