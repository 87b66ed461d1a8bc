// SPDX-License-Identifier: MIT
// qk_print_header: the report's opening: the program's name, the home page,
// the legend of the marks (a skipped test's among them), the optional note, and the start banner.
#include "qk.h"
#include "qk_report.hpp"

#include <cstdio>

namespace {

struct LegendEntry {
    char mark;
    const char *word;
};

constexpr LegendEntry kFailureLegend[] = {
    {'F', "Fail"}, {'S', "Segfault"}, {'B', "Bus error"}, {'T', "Timeout"}, {'A', "Abort"},
};

} // namespace

namespace qk {

void print_header(t_qk *qk, const Palette &pal) {
    std::printf("\n--\n\n");
    std::printf("%s>>>> Tests for ", pal.bold_cyan);
    print_name(stdout, qk->name);
    std::printf("%s\n", pal.reset);
    std::printf("Source: %s\n", QK_HOME_PAGE);
    std::printf("Legend: (%s.%s) Ok", pal.bold_green, pal.reset);
    for (const LegendEntry &entry : kFailureLegend)
        std::printf(" / (%s%c%s) %s", pal.bold_red, entry.mark, pal.reset, entry.word);
    std::printf(" / (%ss%s) Skipped\n\n", pal.yellow, pal.reset);
    if (qk->desc != nullptr) std::printf("Notes: %s\n\n", qk->desc);
    std::printf("[ %s-------STARTING ALL UNIT TESTS-------%s ]\n", pal.bold_cyan, pal.reset);
}

} // namespace qk

extern "C" void qk_print_header(t_qk *qk) {
    if (qk == nullptr) return;
    qk::print_header(qk, qk::kColours);
}
