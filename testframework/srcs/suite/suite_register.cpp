// SPDX-License-Identifier: MIT
// suite_add_test and suite_register: how a registration function adds its
// tests. The suite owns every test it accepts; a test it cannot take is
// released at once, so a caller never has to clean up after a failure.
// Names are unique in a suite (the reports and --filter tell tests by name):
// a second test of the same name is a registration error, said on standard
// error and counted in the suite, which fails the run.
#include "qk_report.hpp"
#include "suite.h"

#include <cstdio>
#include <cstring>

namespace {

bool named_already(const t_suite *suite, const char *name) {
    for (const t_qk_lst_elem *e = suite->tests->elems; e != nullptr; e = e->next)
        if (std::strcmp(static_cast<const t_test *>(e->data)->name, name) == 0) return true;
    return false;
}

} // namespace

extern "C" {

int suite_add_test(t_suite *suite, t_test *test) {
    if (test == nullptr) return -1;
    if (suite != nullptr && named_already(suite, test->name)) {
        std::fprintf(stderr,
                     "libqk: suite \"%s\" has a test named \"%s\" already: the second is not "
                     "added\n",
                     suite->name, test->name);
        ++suite->registration_errors;
        test_del(test);
        return -1;
    }
    t_qk_lst_elem *elem = suite != nullptr ? qk_lst_create_elem(test) : nullptr;
    if (elem == nullptr) {
        test_del(test);
        return -1;
    }
    qk_lst_push(suite->tests, elem);
    qk::inherit_fixture(suite, test);
    return 0;
}

t_test *suite_register(t_suite *suite, const char *name, t_test_fn *fn) {
    if (suite == nullptr) return nullptr;
    t_test *test = test_create(name, fn);
    return suite_add_test(suite, test) == 0 ? test : nullptr;
}

} // extern "C"
