// SPDX-License-Identifier: MIT
// suite_count_tests, suite_count_failed_tests, suite_count_skipped_tests
// and suite_filter_failed: what the report and the totals ask of a suite.
#include "qk_report.hpp"
#include "suite.h"

namespace {

void *skipped_test(void *item) {
    auto *test = static_cast<t_test *>(item);
    return test->is_fail == 0 && test->skipped != 0 ? test : nullptr;
}

} // namespace

extern "C" {

size_t suite_count_tests(t_suite *suite) {
    return suite != nullptr ? qk_lst_len(suite->tests) : 0;
}

size_t suite_count_failed_tests(t_suite *suite) {
    return suite != nullptr ? qk_lst_count(suite->tests, qk::failed_test) : 0;
}

size_t suite_count_skipped_tests(t_suite *suite) {
    return suite != nullptr ? qk_lst_count(suite->tests, skipped_test) : 0;
}

int suite_filter_failed(t_suite *suite) {
    return suite != nullptr && qk_lst_find(suite->tests, qk::failed_test) != nullptr ? 1 : 0;
}

} // extern "C"
