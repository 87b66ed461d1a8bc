// SPDX-License-Identifier: MIT
// test_create: a new test record with its own copy of the name (null: "").
// The caller owns it until suite_add_test hands it to a suite.
#include "test/test_run.hpp"

#include <cstdlib>
#include <cstring>

extern "C" t_test *test_create(const char *name, t_test_fn *fn) {
    auto *test = static_cast<t_test *>(std::calloc(1, sizeof(t_test)));
    if (test == nullptr) return nullptr;
    test->name = strdup(name != nullptr ? name : "");
    if (test->name == nullptr) {
        std::free(test);
        return nullptr;
    }
    test->fn = fn;
    // Room for the usual texts of a run, next to the record (optional).
    test->report = qk::new_report(qk::kReportFirst);
    return test;
}
