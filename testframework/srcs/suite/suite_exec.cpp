// SPDX-License-Identifier: MIT
// suite_exec: runs one suite: its registration function adds the tests (the
// first time only), the tests run in order, and the suite's report line
// follows. With debug output asked for, the captured standard output of each
// failed test is printed after the line, so that it never breaks the line.
#include "qk/qk_run.hpp"
#include "qk_report.hpp"
#include "suite.h"
#include "test/test_run.hpp"

#include <cstdio>
#include <cstdlib>

namespace qk {

void print_kept_output(t_suite *suite) {
    for (t_qk_lst_elem *elem = suite->tests->elems; elem != nullptr; elem = elem->next) {
        auto *test = static_cast<t_test *>(elem->data);
        if (test == nullptr || test->is_fail == 0 || test->debug != QK_DEBUG_OUTPUT) continue;
        if (test->output_len == 0) continue;
        std::printf("---- standard output of ");
        print_name(stdout, test->name);
        std::printf(" ----\n");
        std::fwrite(test->output, 1, test->output_len, stdout);
        if (test->output[test->output_len - 1] != '\n') std::putchar('\n');
        std::printf("---- end of ");
        print_name(stdout, test->name);
        std::printf(" ----\n");
    }
}

} // namespace qk

extern "C" void suite_exec(t_qk_lst_elem *elem) {
    if (elem == nullptr || elem->data == nullptr) return;
    qk::Settings settings;
    qk::Runner runner(settings.runner);
    qk::run_and_print_suite(runner, static_cast<t_suite *>(elem->data), settings);
}
