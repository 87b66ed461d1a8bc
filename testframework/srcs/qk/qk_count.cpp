// SPDX-License-Identifier: MIT
// qk_count_tests, qk_count_failed_suites, qk_count_failed_tests and
// qk_count_skipped_tests: the report's totals, over all suites.
#include "qk.h"

#include <climits>

namespace {

// The fold carries an int, as qk_lst_reducei does; counts saturate rather
// than wrap.
int sum_suite_tests(t_qk_lst_elem *elem, int memo) {
    size_t n = suite_count_tests(static_cast<t_suite *>(elem->data));
    size_t sum = static_cast<size_t>(memo) + n;
    return sum > INT_MAX ? INT_MAX : static_cast<int>(sum);
}

void *failed_suite(void *item) {
    return suite_filter_failed(static_cast<t_suite *>(item)) != 0 ? item : nullptr;
}

} // namespace

extern "C" {

size_t qk_count_tests(t_qk *qk) {
    if (qk == nullptr) return 0;
    return static_cast<size_t>(qk_lst_reducei(qk->suites, sum_suite_tests, 0));
}

size_t qk_count_failed_suites(t_qk *qk) {
    return qk != nullptr ? qk_lst_count(qk->suites, failed_suite) : 0;
}

size_t qk_count_failed_tests(t_qk *qk) {
    if (qk == nullptr) return 0;
    size_t n = 0;
    for (t_qk_lst_elem *elem = qk->suites->elems; elem != nullptr; elem = elem->next) {
        size_t failed = suite_count_failed_tests(static_cast<t_suite *>(elem->data));
        constexpr size_t kMost = INT_MAX; // as qk_count_tests: the counts saturate
        n = failed > kMost - n ? kMost : n + failed;
    }
    return n;
}

size_t qk_count_skipped_tests(t_qk *qk) {
    if (qk == nullptr) return 0;
    size_t n = 0;
    for (t_qk_lst_elem *elem = qk->suites->elems; elem != nullptr; elem = elem->next)
        n += suite_count_skipped_tests(static_cast<t_suite *>(elem->data));
    return n;
}

} // extern "C"
