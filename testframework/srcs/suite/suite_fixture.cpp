// SPDX-License-Identifier: MIT
// suite_create_with, suite_set_fixture, suite_set_once, suite_register_with
// and suite_register_tests: table-driven suites and per-suite fixtures.
//
// A test takes the suite's fixture and user pointer when it is added, and
// again, if it has none of its own, when the suite has registered its tests,
// so that the order of the calls in a registration function does not matter.
#include "qk_report.hpp"
#include "suite.h"

extern "C" {

t_suite *suite_create_with(const char *name, t_suite_user_fn *fn, void *user) {
    t_suite *suite = suite_create(name, nullptr);
    if (suite == nullptr) return nullptr;
    suite->user_fn = fn;
    suite->user = user;
    return suite;
}

void suite_set_fixture(t_suite *suite, t_test_fn *setup, t_test_fn *teardown) {
    if (suite == nullptr) return;
    suite->setup = setup;
    suite->teardown = teardown;
}

void suite_set_once(t_suite *suite, t_suite_once_fn *setup, t_suite_once_fn *teardown) {
    if (suite == nullptr) return;
    suite->once_setup = setup;
    suite->once_teardown = teardown;
}

t_test *suite_register_with(t_suite *suite, const char *name, t_test_fn *fn, void *user) {
    t_test *test = suite_register(suite, name, fn);
    if (test != nullptr) test->user = user;
    return test;
}

void suite_register_tests(t_suite *suite) {
    if (suite == nullptr || suite->registered) return;
    suite->registered = 1;
    if (suite->user_fn != nullptr)
        suite->user_fn(suite, suite->user);
    else if (suite->fn != nullptr)
        suite->fn(suite);
    for (t_qk_lst_elem *elem = suite->tests->elems; elem != nullptr; elem = elem->next)
        qk::inherit_fixture(suite, static_cast<t_test *>(elem->data));
}

} // extern "C"
