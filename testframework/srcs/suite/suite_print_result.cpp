// SPDX-License-Identifier: MIT
// The suite's report line: the name field of exactly 29 characters, the
// verdict, one mark per test, and the first failure's type, test name,
// place and reason (at most 80 characters of it, then "..."). qk_main's
// report instead follows the line with every failed test and its whole text.
#include "qk_report.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kFieldWidth = 29;
constexpr const char *kFileSuffix = ".spec.c";
constexpr int kMaxMsgLength = 80;
constexpr const char *kDashes =
    "---------------------------------------------------------------------"; // 69

// The name, ".spec.c", a space and dashes up to the field's width, cut at the
// width. Past 21 characters the name itself is cut.
void suite_print_prefix(const t_suite *suite, const qk::Palette &pal) {
    char field[kFieldWidth + 1];
    size_t used = 0;
    auto append = [&](const char *text, size_t n) {
        size_t take = std::min(n, kFieldWidth - used);
        std::memcpy(field + used, text, take);
        used += take;
    };
    char name[64]; // enough to know whether dashes follow; the field takes 29
    size_t name_len = qk::escape_name(suite->name, name, sizeof name);
    // Dashes fill the field after the name, the suffix and a space.
    long dashes =
        static_cast<long>(kFieldWidth - std::strlen(kFileSuffix) - 1) - static_cast<long>(name_len);
    append(name, name_len);
    append(kFileSuffix, std::strlen(kFileSuffix));
    append(" ", 1);
    append(kDashes, dashes < 0 ? std::strlen(kDashes) : static_cast<size_t>(dashes));
    field[used] = '\0';
    std::printf("%s>>>> %s%s", pal.yellow, pal.reset, field);
}

void suite_print_suite_summary(t_suite *suite, const qk::Palette &pal) {
    if (suite_count_tests(suite) == 0)
        std::printf("[????]");
    else if (suite_count_failed_tests(suite) > 0)
        std::printf("%s[FAIL]%s", pal.bold_red, pal.reset);
    else
        std::printf("%s[Ok !]%s", pal.bold_green, pal.reset);
}

void suite_print_first_failure(t_suite *suite, const qk::Palette &pal) {
    t_qk_lst_elem *elem = qk_lst_find(suite->tests, qk::failed_test);
    if (elem == nullptr) return;
    auto *test = static_cast<t_test *>(elem->data);
    char *type = test_get_failure_type(test);
    char place[64];
    const char *text = qk::failure_text(test);
    std::printf("%s [%s] ", pal.bold_red, type != nullptr ? type : qk::failure_kind(test).type);
    qk::print_name(stdout, test->name);
    std::printf(" -> %s%.*s%s%s", qk::failure_place(test, place), kMaxMsgLength, text,
                strnlen(text, kMaxMsgLength + 1) > kMaxMsgLength ? "..." : "", pal.reset);
    std::free(type);
}

} // namespace

namespace qk {

void print_suite_line(t_suite *suite, const Palette &pal, bool first_failure) {
    suite_print_prefix(suite, pal);
    std::printf(" ");
    suite_print_suite_summary(suite, pal);
    std::printf(" ");
    for (t_qk_lst_elem *elem = suite->tests->elems; elem != nullptr; elem = elem->next)
        print_mark(static_cast<t_test *>(elem->data), pal);
    if (first_failure) suite_print_first_failure(suite, pal);
}

namespace {

void print_failure(const t_test *test, const qk::Palette &pal, bool verbose) {
    std::printf("    %s[%s] ", pal.bold_red, qk::failure_kind(test).type);
    qk::print_name(stdout, test->name);
    char place[64];
    std::printf(" -> ");
    qk::print_name(stdout, qk::failure_place(test, place));
    qk::print_name(stdout, qk::failure_text(test));
    std::printf("%s\n", pal.reset);
    // Its detail (a diff, a hex dump), a line each, escaped.
    for (const char *line = test->fail_detail; line != nullptr && *line != '\0';) {
        const char *end = std::strchr(line, '\n');
        size_t len = end != nullptr ? static_cast<size_t>(end - line) : std::strlen(line);
        char piece[4 * 256 + 8];
        size_t take = std::min(len, sizeof piece / 4 - 1);
        char raw[256];
        std::memcpy(raw, line, take);
        raw[take] = '\0';
        qk::escape_name(raw, piece, sizeof piece);
        std::printf("        %s%s\n", piece, take < len ? "..." : "");
        line = end != nullptr ? end + 1 : line + len;
    }
    if (!verbose) return;
    if (test->fail_file != nullptr) {
        std::printf("        at ");
        qk::print_name(stdout, test->fail_file);
        std::printf(":%d\n", test->fail_line);
    }
    // One a line already, each escaped.
    for (const char *line = test->more_failures; line != nullptr && *line != '\0';) {
        const char *end = std::strchr(line, '\n');
        size_t len = end != nullptr ? static_cast<size_t>(end - line) : std::strlen(line);
        std::printf("        %.*s\n", static_cast<int>(len), line);
        line = end != nullptr ? end + 1 : line + len;
    }
}

} // namespace

void print_failures(t_suite *suite, const Palette &pal, bool verbose) {
    for (t_qk_lst_elem *elem = suite->tests->elems; elem != nullptr; elem = elem->next) {
        auto *test = static_cast<t_test *>(elem->data);
        if (test->is_fail != 0) print_failure(test, pal, verbose);
        if (test->is_fail == 0 && test->skipped != 0) { // its reason, in the skip's colour
            std::printf("    %s[SKIP] ", pal.yellow);
            print_name(stdout, test->name);
            std::printf(" -> ");
            print_name(stdout, test->msg != nullptr ? test->msg : "skipped");
            std::printf("%s\n", pal.reset);
        }
        if (test->output_dropped == 0) continue;
        std::printf("    %s[NOTE]%s ", pal.yellow, pal.reset);
        print_name(stdout, test->name);
        std::printf(": %llu bytes of standard output past the limit were dropped\n",
                    test->output_dropped);
    }
}

} // namespace qk
