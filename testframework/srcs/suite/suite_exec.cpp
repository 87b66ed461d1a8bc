// suite_exec: runs one suite: its registration function adds the tests (the
// first time only), the tests run in order, and the suite's report line
// follows. With debug output asked for, the captured standard output of each
// failed test is printed after the line, so that it never breaks the line.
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
    auto *suite = static_cast<t_suite *>(elem->data);
    suite_register_tests(suite);
    size_t n = qk_lst_len(suite->tests);
    auto **tests = static_cast<t_test **>(std::malloc((n > 0 ? n : 1) * sizeof(t_test *)));
    qk::Runner runner{qk::Options{}};
    if (tests != nullptr) {
        size_t i = 0;
        for (t_qk_lst_elem *e = suite->tests->elems; e != nullptr; e = e->next)
            tests[i++] = static_cast<t_test *>(e->data);
        runner.run(tests, n, nullptr, nullptr);
        std::free(tests);
    } else {
        for (t_qk_lst_elem *e = suite->tests->elems; e != nullptr; e = e->next) {
            auto *test = static_cast<t_test *>(e->data);
            runner.run(&test, 1, nullptr, nullptr);
        }
    }
    qk::print_suite_line(suite, qk::kColours);
    std::printf("\n");
    qk::print_kept_output(suite);
    std::fflush(stdout);
}
