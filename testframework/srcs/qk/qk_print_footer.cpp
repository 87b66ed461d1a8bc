// qk_print_footer and qk_print_result: the end banner and the totals line,
// bold red when a suite failed, bold green otherwise.
#include "qk.h"
#include "qk_report.hpp"

#include <cstdio>

extern "C" {

void qk_print_result(t_qk *qk) {
    if (qk == nullptr) return;
    size_t failed_suites = qk_count_failed_suites(qk);
    size_t suites = qk_lst_len(qk->suites);
    size_t total_tests = qk_count_tests(qk);
    size_t failed_tests = qk_count_failed_tests(qk);
    const char *color = failed_suites > 0 ? qk::kBoldRed : qk::kBoldGreen;
    std::printf("%s>>>> Result: %lu/%lu test suites passed.", color,
                static_cast<unsigned long>(suites - failed_suites),
                static_cast<unsigned long>(suites));
    std::printf(" %lu/%lu tests passed (dots).%s\n",
                static_cast<unsigned long>(total_tests - failed_tests),
                static_cast<unsigned long>(total_tests), qk::kReset);
}

void qk_print_footer(t_qk *qk) {
    if (qk == nullptr) return;
    std::printf("[ %s----------END OF UNIT TESTS----------%s ]\n", qk::kBoldCyan, qk::kReset);
    std::printf("\n");
    qk_print_result(qk);
    std::printf("\n");
}

} // extern "C"
