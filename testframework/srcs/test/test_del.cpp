// SPDX-License-Identifier: MIT
// test_del: releases a test record with its name copy, the texts received
// from its run and its captured output. The borrowed texts
// (last_assert_cond, msg) are not released.
#include "test.h"

#include <cstdlib>

extern "C" void test_del(void *item) {
    auto *test = static_cast<t_test *>(item);
    if (test == nullptr) return;
    std::free(test->name);
    std::free(test->report);
    std::free(test->output);
    std::free(test);
}
