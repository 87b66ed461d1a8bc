// qk_add_suite: suite_create and append in one call. The root record owns
// the new suite; null (and nothing added) when memory runs out.
#include "qk.h"

extern "C" t_suite *qk_add_suite(t_qk *qk, const char *name, t_suite_fn *fn) {
    if (qk == nullptr) return nullptr;
    t_suite *suite = suite_create(name, fn);
    if (suite == nullptr) return nullptr;
    t_qk_lst_elem *elem = qk_lst_create_elem(suite);
    if (elem == nullptr) {
        suite_del(suite);
        return nullptr;
    }
    qk_lst_push(qk->suites, elem);
    return suite;
}
