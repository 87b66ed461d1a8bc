// SPDX-License-Identifier: MIT
// test_print: the test's mark in the suite line: "." in bold green for a
// pass, the legend's letter in bold red for a failure, "s" in yellow for a
// skipped test. No line break.
#include "qk_report.hpp"

#include <cstdio>

namespace qk {

void print_mark(const t_test *test, const Palette &pal) {
    const FailureKind &kind = failure_kind(test);
    const char *colour = test->is_fail != 0 ? pal.bold_red : pal.bold_green;
    if (&kind == &kSkipped) colour = pal.yellow;
    std::printf("%s%c%s", colour, kind.mark, pal.reset);
}

} // namespace qk

extern "C" void test_print(t_qk_lst_elem *elem) {
    if (elem == nullptr || elem->data == nullptr) return;
    qk::print_mark(static_cast<t_test *>(elem->data), qk::kColours);
}
