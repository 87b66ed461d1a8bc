// qk_del: releases the root record and every suite in it (with their tests);
// the borrowed name and note are left alone.
#include "qk.h"

#include <cstdlib>

namespace {

void delete_suite(void *item) { suite_del(static_cast<t_suite *>(item)); }

} // namespace

extern "C" void qk_del(t_qk *qk) {
    if (qk == nullptr) return;
    qk_lst_del(qk->suites, delete_suite);
    std::free(qk);
}
