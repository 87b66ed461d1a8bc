// SPDX-License-Identifier: MIT
// test_filter_failed: the test's is_fail, the filter the suite's counters
// and its first-failure search use.
#include "test.h"

extern "C" int test_filter_failed(t_test *test) { return test != nullptr ? test->is_fail : 0; }
