// SPDX-License-Identifier: MIT
// suite_del: releases a suite, its name copy and every test it holds.
#include "suite.h"

#include <cstdlib>

extern "C" void suite_del(t_suite *suite) {
    if (suite == nullptr) return;
    qk_lst_del(suite->tests, test_del);
    std::free(suite->name);
    std::free(suite);
}
