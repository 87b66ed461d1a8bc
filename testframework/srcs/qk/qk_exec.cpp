// qk_exec and qk_exec_suites: the whole run: header, every suite in order,
// footer. The result is 1 when any suite failed and 0 otherwise, fit to be a
// program's exit status.
#include "qk.h"

#include <cstdio>

extern "C" {

void qk_exec_suites(t_qk *qk) {
    if (qk == nullptr) return;
    qk_lst_iter(qk->suites, suite_exec);
}

int qk_exec(t_qk *qk) {
    if (qk == nullptr) return 1;
    qk_print_header(qk);
    qk_exec_suites(qk);
    qk_print_footer(qk);
    std::fflush(stdout);
    return qk_count_failed_suites(qk) > 0 ? 1 : 0;
}

} // extern "C"
