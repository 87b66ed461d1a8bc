// suite_exec: runs one suite: its registration function adds the tests, the
// tests run in order, and the suite's report line follows. With debug output
// asked for, the captured standard output of each failed test is printed
// after the line, so that it never breaks the line itself.
#include "suite.h"
#include "suite/suite_print.hpp"

#include <cstdio>

namespace {

void print_debug_output(t_qk_lst_elem *elem) {
    auto *test = static_cast<t_test *>(elem->data);
    if (test == nullptr || test->is_fail == 0 || test->debug != QK_DEBUG_OUTPUT) return;
    if (test->output_len == 0) return;
    std::printf("---- standard output of %s ----\n", test->name);
    std::fwrite(test->output, 1, test->output_len, stdout);
    if (test->output[test->output_len - 1] != '\n') std::putchar('\n');
    std::printf("---- end of %s ----\n", test->name);
}

} // namespace

extern "C" void suite_exec(t_qk_lst_elem *elem) {
    if (elem == nullptr || elem->data == nullptr) return;
    auto *suite = static_cast<t_suite *>(elem->data);
    if (!suite->registered && suite->fn != nullptr) suite->fn(suite);
    suite->registered = 1;
    qk_lst_iter(suite->tests, test_exec);
    qk::suite_print_result(suite);
    std::printf("\n");
    qk_lst_iter(suite->tests, print_debug_output);
    std::fflush(stdout);
}
