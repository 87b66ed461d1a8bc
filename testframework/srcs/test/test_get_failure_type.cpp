// SPDX-License-Identifier: MIT
// test_get_failure_type: a new heap string naming how the test ended
// ("OK !", "ABRT", "SEGV", "BUS!", "TIME", "FAIL"); the caller frees it.
#include "qk_report.hpp"

#include <cstring>

extern "C" char *test_get_failure_type(t_test *test) {
    if (test == nullptr) return nullptr;
    return strdup(qk::failure_kind(test).type);
}
