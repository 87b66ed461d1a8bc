// SPDX-License-Identifier: MIT
// run_report: the whole run behind qk_exec and qk_main: header, every suite
// in order, footer.
//
// Serially (one job) each suite registers, runs and prints in turn. With
// several jobs every suite registers first, tests from any suite run side by
// side, and each suite's line is printed as soon as it and every suite
// before it are complete: the report has the order and the bytes of a
// serial run.
#include "qk/qk_run.hpp"

#include <cstdio>
#include <cstdlib>

namespace {

// The suite's tests as an array (malloc'ed); null for none or no memory.
t_test **tests_of(t_suite *suite, size_t *count) {
    size_t n = qk_lst_len(suite->tests);
    *count = n;
    if (n == 0) return nullptr;
    auto **tests = static_cast<t_test **>(std::malloc(n * sizeof(t_test *)));
    if (tests == nullptr) return nullptr;
    size_t i = 0;
    for (t_qk_lst_elem *e = suite->tests->elems; e != nullptr; e = e->next)
        tests[i++] = static_cast<t_test *>(e->data);
    return tests;
}

void print_suite(t_suite *suite, const qk::Settings &settings) {
    const qk::Palette &pal = *settings.palette;
    qk::print_suite_line(suite, pal, !settings.each_failure);
    std::printf("\n");
    if (settings.each_failure) qk::print_failures(suite, pal, settings.verbose);
    if (settings.each_failure && settings.verbose) qk::print_times(suite);
    qk::print_kept_output(suite);
    std::fflush(stdout);
}

// After a stop: tests without a result leave the suite.
void drop_unfinished(t_suite *suite) {
    t_qk_lst_elem *elem = suite->tests->elems;
    while (elem != nullptr) {
        t_qk_lst_elem *next = elem->next;
        if (static_cast<t_test *>(elem->data)->ran == 0)
            qk_lst_del_elem(suite->tests, elem, test_del);
        elem = next;
    }
}

// Drops `from` and every suite after it.
void drop_suites_from(t_qk *qk, t_qk_lst_elem *from) {
    while (from != nullptr) {
        t_qk_lst_elem *next = from->next;
        qk_lst_del_elem(qk->suites, from, qk::delete_suite);
        from = next;
    }
}

// The suite's once-per-suite set-up, in this process before its tests fork
// (so they inherit what it set up). When it fails, every test of the suite
// fails without running; false then.
bool set_up_once(qk::Runner &runner, t_suite *suite) {
    if (suite->once_setup == nullptr) return true;
    int status = suite->once_setup(suite);
    std::fflush(nullptr); // not to be printed again by each test's process
    runner.keep_current_children();
    if (status == 0) return true;
    char text[80];
    std::snprintf(text, sizeof text, "the suite's set-up failed (it returned %d)", status);
    for (t_qk_lst_elem *e = suite->tests->elems; e != nullptr; e = e->next) {
        auto *test = static_cast<t_test *>(e->data);
        qk::reset_result(test);
        test->is_fail = 1;
        test->ran = 1;
        qk::store_texts(test, nullptr, text, nullptr, 0);
    }
    return false;
}

void tear_down_once(t_suite *suite) {
    if (suite->once_teardown != nullptr) suite->once_teardown(suite);
    std::fflush(nullptr);
}

// Runs one suite's tests; false when a stop signal cut it short.
bool run_suite(qk::Runner &runner, t_suite *suite) {
    size_t n = 0;
    t_test **tests = tests_of(suite, &n);
    bool whole = true;
    if (tests != nullptr) {
        whole = runner.run(tests, n, nullptr, nullptr);
        std::free(tests);
    } else {
        for (t_qk_lst_elem *e = suite->tests->elems; e != nullptr && whole; e = e->next) {
            auto *test = static_cast<t_test *>(e->data);
            whole = runner.run(&test, 1, nullptr, nullptr);
        }
    }
    return whole;
}

int run_serially(t_qk *qk, qk::Runner &runner, const qk::Settings &settings) {
    for (t_qk_lst_elem *elem = qk->suites->elems; elem != nullptr; elem = elem->next) {
        auto *suite = static_cast<t_suite *>(elem->data);
        bool whole = qk::run_and_print_suite(runner, suite, settings);
        if (!whole || runner.halted() || runner.pending_stop() != 0) {
            drop_suites_from(qk, elem->next);
            return runner.stopped_by();
        }
    }
    return runner.pending_stop();
}

struct Parallel {
    t_qk_lst_elem **suites; // in report order
    size_t *left;           // tests of each suite without a result yet
    size_t *suite_of;       // the suite of each test
    size_t suite_count;
    size_t printed;
    const qk::Settings *settings;
    unsigned char *set_up; // 1: the suite's once-per-suite teardown is due

    t_suite *suite(size_t i) const { return static_cast<t_suite *>(suites[i]->data); }
    void tear_down(size_t i) {
        if (set_up[i] == 0) return;
        set_up[i] = 0;
        tear_down_once(suite(i));
    }
    void print_ready() {
        while (printed < suite_count && left[printed] == 0)
            print_suite(suite(printed++), *settings);
    }
    static void done(void *ctx, size_t index) {
        auto *self = static_cast<Parallel *>(ctx);
        size_t s = self->suite_of[index];
        if (--self->left[s] == 0) self->tear_down(s);
        self->print_ready();
    }
};

int run_in_parallel(t_qk *qk, qk::Runner &runner, const qk::Settings &settings) {
    size_t suite_count = qk_lst_len(qk->suites);
    size_t test_count = 0;
    for (t_qk_lst_elem *elem = qk->suites->elems; elem != nullptr; elem = elem->next) {
        auto *suite = static_cast<t_suite *>(elem->data);
        suite_register_tests(suite);
        test_count += qk_lst_len(suite->tests);
    }
    auto **suites = static_cast<t_qk_lst_elem **>(std::malloc((suite_count + 1) * sizeof(void *)));
    auto *left = static_cast<size_t *>(std::malloc((suite_count + 1) * sizeof(size_t)));
    auto *suite_of = static_cast<size_t *>(std::malloc((test_count + 1) * sizeof(size_t)));
    auto **tests = static_cast<t_test **>(std::malloc((test_count + 1) * sizeof(t_test *)));
    auto *set_up = static_cast<unsigned char *>(std::malloc(suite_count + 1));
    if (suites == nullptr || left == nullptr || suite_of == nullptr || tests == nullptr ||
        set_up == nullptr) {
        std::free(suites);
        std::free(left);
        std::free(suite_of);
        std::free(tests);
        std::free(set_up);
        return run_serially(qk, runner, settings); // no room for the plan: one at a time
    }
    // Every suite's once-per-suite set-up first: the tests of any suite may
    // start next. A suite whose set-up failed has its results already.
    size_t s = 0;
    size_t t = 0;
    for (t_qk_lst_elem *elem = qk->suites->elems; elem != nullptr; elem = elem->next, ++s) {
        auto *suite = static_cast<t_suite *>(elem->data);
        suites[s] = elem;
        left[s] = 0;
        set_up[s] = set_up_once(runner, suite) ? 1 : 0;
        if (set_up[s] == 0) continue;
        for (t_qk_lst_elem *e = suite->tests->elems; e != nullptr; e = e->next) {
            tests[t] = static_cast<t_test *>(e->data);
            suite_of[t++] = s;
            ++left[s];
        }
        if (left[s] == 0) {
            set_up[s] = 0;
            tear_down_once(suite);
        }
    }
    Parallel plan{suites, left, suite_of, suite_count, 0, &settings, set_up};
    plan.print_ready(); // leading suites without tests to run
    bool whole = runner.run(tests, t, Parallel::done, &plan);
    for (size_t i = 0; i < suite_count; ++i) // after a stop: the teardowns still due
        plan.tear_down(i);
    int stop = whole ? runner.pending_stop() : runner.stopped_by();
    if ((stop != 0 || runner.halted()) && plan.printed < suite_count) {
        // The first incomplete suite shows what finished; later ones that
        // had not finished anything are dropped.
        t_qk_lst_elem *cut = nullptr;
        for (size_t i = plan.printed; i < suite_count; ++i) {
            auto *suite = static_cast<t_suite *>(suites[i]->data);
            drop_unfinished(suite);
            if (cut == nullptr && (i == plan.printed || qk_lst_len(suite->tests) > 0)) {
                print_suite(suite, settings);
                continue;
            }
            if (cut == nullptr) cut = suites[i];
        }
        if (cut != nullptr) drop_suites_from(qk, cut);
    }
    std::free(set_up);
    std::free(suites);
    std::free(left);
    std::free(suite_of);
    std::free(tests);
    return stop;
}

} // namespace

namespace qk {

bool run_and_print_suite(Runner &runner, t_suite *suite, const Settings &settings) {
    suite_register_tests(suite);
    bool whole = true;
    if (set_up_once(runner, suite)) {
        whole = run_suite(runner, suite);
        tear_down_once(suite);
    }
    if (!whole || runner.halted()) drop_unfinished(suite);
    print_suite(suite, settings);
    return whole;
}

void run_suites(t_qk *qk, const Settings &settings) {
    Runner runner(settings.runner);
    run_serially(qk, runner, settings);
}

int run_report(t_qk *qk, const Settings &settings) {
    const Palette &pal = *settings.palette;
    Runner runner(settings.runner);
    print_header(qk, pal);
    std::fflush(stdout);
    int stop = settings.runner.jobs > 1 ? run_in_parallel(qk, runner, settings)
                                        : run_serially(qk, runner, settings);
    print_footer(qk, pal, stop, runner.halted());
    print_slowest(qk, pal, settings.durations);
    if (settings.unregistered > 0)
        std::printf("%s>>>> Warning: %zu test function%s never registered (named on standard "
                    "error).%s\n",
                    pal.yellow, settings.unregistered, settings.unregistered == 1 ? " is" : "s are",
                    pal.reset);
    std::fflush(stdout);
    if (stop != 0) return 128 + stop;
    bool refused = false; // a test its suite refused (a name taken twice)
    for (t_qk_lst_elem *elem = qk->suites->elems; elem != nullptr; elem = elem->next)
        refused = refused || static_cast<t_suite *>(elem->data)->registration_errors > 0;
    return qk_count_failed_suites(qk) > 0 || refused ? 1 : 0;
}

} // namespace qk
