// SPDX-License-Identifier: MIT
// suite_create: a new suite with its own copy of the name (null: ""), its
// registration function and an empty list of tests. The caller owns it and
// releases it with suite_del (or hands it to a root record). Null when
// memory runs out.
#include "suite.h"

#include <cstdlib>
#include <cstring>

extern "C" t_suite *suite_create(const char *name, t_suite_fn *fn) {
    auto *suite = static_cast<t_suite *>(std::malloc(sizeof(t_suite)));
    if (suite == nullptr) return nullptr;
    suite->name = strdup(name != nullptr ? name : "");
    suite->tests = qk_lst_init();
    if (suite->name == nullptr || suite->tests == nullptr) {
        std::free(suite->name);
        qk_lst_del(suite->tests, nullptr);
        std::free(suite);
        return nullptr;
    }
    suite->fn = fn;
    suite->x_success_count = 0;
    suite->x_warning_count = 0;
    suite->registered = 0;
    suite->user_fn = nullptr;
    suite->user = nullptr;
    suite->setup = nullptr;
    suite->teardown = nullptr;
    suite->registration_errors = 0;
    suite->once_setup = nullptr;
    suite->once_teardown = nullptr;
    return suite;
}
