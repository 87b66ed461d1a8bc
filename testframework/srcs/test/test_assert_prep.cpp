// test_assert_prep and test_fail: what an assertion does inside a test body.
//
// test_assert_prep keeps the caller's pointers (no copy); while the runner
// runs the test in a child it also sends the state to the parent, so that the
// last prepared assertion is known even if the body then crashes.
// test_fail ends a running body by jumping back to the runner; outside a run
// it only marks the test.
#include "test/test_run.hpp"

#include <csetjmp>

extern "C" {

void test_assert_prep(t_test *test, const char *cond, const char *msg, int expected_signum) {
    if (test == nullptr) return;
    test->last_assert_cond = cond;
    test->msg = msg;
    test->expected_signum = expected_signum;
    auto *run = static_cast<qk::RunContext *>(test->run);
    if (run != nullptr && run->report_fd >= 0) qk::send_record(run->report_fd, qk::kRecordPrep, test);
}

void test_fail(t_test *test) {
    if (test == nullptr) return;
    test->is_fail = 1;
    auto *run = static_cast<qk::RunContext *>(test->run);
    if (run != nullptr) std::longjmp(run->jump, 1);
}

} // extern "C"
