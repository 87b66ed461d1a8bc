// SPDX-License-Identifier: MIT
// qk_add_suite and qk_add_suite_with: suite_create and append in one call. The root record owns
// the new suite; null (and nothing added) when memory runs out.
#include "qk.h"

namespace {

t_suite *append(t_qk *qk, t_suite *suite) {
    if (suite == nullptr) return nullptr;
    t_qk_lst_elem *elem = qk_lst_create_elem(suite);
    if (elem == nullptr) {
        suite_del(suite);
        return nullptr;
    }
    qk_lst_push(qk->suites, elem);
    return suite;
}

} // namespace

extern "C" {

t_suite *qk_add_suite(t_qk *qk, const char *name, t_suite_fn *fn) {
    if (qk == nullptr) return nullptr;
    return append(qk, suite_create(name, fn));
}

t_suite *qk_add_suite_with(t_qk *qk, const char *name, t_suite_user_fn *fn, void *user) {
    if (qk == nullptr) return nullptr;
    return append(qk, suite_create_with(name, fn, user));
}

} // extern "C"
