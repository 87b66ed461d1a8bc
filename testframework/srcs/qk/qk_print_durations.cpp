// SPDX-License-Identifier: MIT
// The report's times: with -v each test's time under its suite's line, and
// with --durations N the N slowest tests of the run after the footer.
//
//     [   0.352 ms] parses
//     >>>> The 2 slowest tests:
//     [ 100.871 ms] network.times_out
//     [  12.004 ms] parser.parses
//
// A test that did not run (a disabled one) shows no time.
#include "qk/qk_run.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

void print_time(long long us) {
    if (us < 0) us = 0;
    std::printf("    [%4lld.%03lld ms] ", us / 1000, us % 1000);
}

bool timed(const t_test *test) {
    return test->ran != 0 && !(test->skipped != 0 && test->disabled != 0);
}

} // namespace

namespace qk {

void print_times(t_suite *suite) {
    for (t_qk_lst_elem *elem = suite->tests->elems; elem != nullptr; elem = elem->next) {
        auto *test = static_cast<t_test *>(elem->data);
        if (!timed(test)) continue;
        print_time(test->duration_us);
        print_name(stdout, test->name);
        std::printf("\n");
    }
}

void print_slowest(t_qk *qk, const Palette &pal, size_t count) {
    if (count == 0) return;
    struct Entry {
        const t_suite *suite;
        const t_test *test;
        size_t order;
    };
    size_t total = qk_count_tests(qk);
    auto *entries = static_cast<Entry *>(std::malloc((total > 0 ? total : 1) * sizeof(Entry)));
    if (entries == nullptr) return;
    size_t n = 0;
    for (t_qk_lst_elem *s = qk->suites->elems; s != nullptr; s = s->next) {
        auto *suite = static_cast<t_suite *>(s->data);
        for (t_qk_lst_elem *t = suite->tests->elems; t != nullptr && n < total; t = t->next) {
            auto *test = static_cast<t_test *>(t->data);
            if (timed(test)) entries[n++] = {suite, test, n};
        }
    }
    // The slowest first; equal times in run order.
    std::sort(entries, entries + n, [](const Entry &a, const Entry &b) {
        if (a.test->duration_us != b.test->duration_us)
            return a.test->duration_us > b.test->duration_us;
        return a.order < b.order;
    });
    size_t shown = std::min(count, n);
    std::printf("%s>>>> The %zu slowest test%s:%s\n", pal.yellow, shown, shown == 1 ? "" : "s",
                pal.reset);
    for (size_t i = 0; i < shown; ++i) {
        print_time(entries[i].test->duration_us);
        print_name(stdout, entries[i].suite->name);
        std::printf(".");
        print_name(stdout, entries[i].test->name);
        std::printf("\n");
    }
    std::free(entries);
}

} // namespace qk
