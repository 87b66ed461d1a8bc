// SPDX-License-Identifier: MIT
// qk_print_footer and qk_print_result: the end banner and the totals line,
// bold red when a suite failed, bold green otherwise; after a run that a
// signal stopped, a line that says so.
#include "qk.h"
#include "qk_report.hpp"

#include <cstdio>

namespace qk {

void print_result(t_qk *qk, const Palette &pal) {
    size_t failed_suites = qk_count_failed_suites(qk);
    size_t suites = qk_lst_len(qk->suites);
    size_t total_tests = qk_count_tests(qk);
    size_t failed_tests = qk_count_failed_tests(qk);
    size_t skipped_tests = qk_count_skipped_tests(qk);
    const char *color = failed_suites > 0 ? pal.bold_red : pal.bold_green;
    std::printf("%s>>>> Result: %lu/%lu test suites passed.", color,
                static_cast<unsigned long>(suites - failed_suites),
                static_cast<unsigned long>(suites));
    std::printf(" %lu/%lu tests passed (dots)",
                static_cast<unsigned long>(total_tests - failed_tests - skipped_tests),
                static_cast<unsigned long>(total_tests));
    // Skipped tests, when there are some, are counted apart.
    if (skipped_tests > 0) std::printf(", %lu skipped", static_cast<unsigned long>(skipped_tests));
    std::printf(".%s\n", pal.reset);
}

void print_footer(t_qk *qk, const Palette &pal, int stopped_by, bool halted) {
    std::printf("[ %s----------END OF UNIT TESTS----------%s ]\n", pal.bold_cyan, pal.reset);
    std::printf("\n");
    print_result(qk, pal);
    if (stopped_by != 0) {
        char spare[24];
        std::printf("%s>>>> Interrupted by %s: the tests that had not finished are left out.%s\n",
                    pal.bold_red, signal_name(stopped_by, spare), pal.reset);
    } else if (halted) {
        std::printf("%s>>>> Stopped at the first failure (--fail-fast): the tests after it did "
                    "not run.%s\n",
                    pal.bold_red, pal.reset);
    }
    std::printf("\n");
}

} // namespace qk

extern "C" {

void qk_print_result(t_qk *qk) {
    if (qk == nullptr) return;
    qk::print_result(qk, qk::kColours);
}

void qk_print_footer(t_qk *qk) {
    if (qk == nullptr) return;
    qk::print_footer(qk, qk::kColours);
}

} // extern "C"
