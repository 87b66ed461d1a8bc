// test_print: the test's mark in the suite line: "." in bold green for a
// pass, the legend's letter in bold red for a failure. No line break.
#include "qk_report.hpp"

#include <cstdio>

extern "C" void test_print(t_qk_lst_elem *elem) {
    if (elem == nullptr || elem->data == nullptr) return;
    auto *test = static_cast<t_test *>(elem->data);
    const qk::FailureKind &kind = qk::failure_kind(test);
    std::printf("%s%c%s", test->is_fail != 0 ? qk::kBoldRed : qk::kBoldGreen, kind.mark,
                qk::kReset);
}
