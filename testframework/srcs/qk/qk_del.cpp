// SPDX-License-Identifier: MIT
// qk_del: releases the root record and every suite in it (with their tests);
// the borrowed name and note are left alone.
#include "qk.h"
#include "qk_report.hpp"

#include <cstdlib>

extern "C" void qk_del(t_qk *qk) {
    if (qk == nullptr) return;
    qk_lst_del(qk->suites, qk::delete_suite);
    std::free(qk);
}
