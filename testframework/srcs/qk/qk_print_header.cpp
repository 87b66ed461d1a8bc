// qk_print_header: the report's opening: the program's name, the home page,
// the legend of the marks, the optional note, and the start banner.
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

extern "C" void qk_print_header(t_qk *qk) {
    if (qk == nullptr) return;
    std::printf("\n--\n\n");
    std::printf("%s>>>> Tests for ", qk::kBoldCyan);
    qk::print_name(stdout, qk->name);
    std::printf("%s\n", qk::kReset);
    std::printf("Source: %s\n", QK_HOME_PAGE);
    std::printf("Legend: (%s.%s) Ok", qk::kBoldGreen, qk::kReset);
    for (const LegendEntry &entry : kFailureLegend)
        std::printf(" / (%s%c%s) %s", qk::kBoldRed, entry.mark, qk::kReset, entry.word);
    std::printf("\n\n");
    if (qk->desc != nullptr) std::printf("Notes: %s\n\n", qk->desc);
    std::printf("[ %s-------STARTING ALL UNIT TESTS-------%s ]\n", qk::kBoldCyan, qk::kReset);
}
