// SPDX-License-Identifier: MIT
// The script of a mocked function: what the running test gave it, in the
// order it gave it. Owned through t_qk_mock::script (malloc'ed, freed when
// the test ends); `mock->test` and `next_used` tie the mock to that test.
#ifndef QK_MOCK_SCRIPT_HPP
#define QK_MOCK_SCRIPT_HPP

#include "qk_mock.h"

#include <cstddef>

namespace qk {

struct MockValue {
    unsigned char *bytes; // malloc'ed; for a string, its copy (null: a null pointer)
    size_t size;
    int param;     // the parameter, or -1 for a return value
    int call;      // 0-based: the call it belongs to
    int as_string; // bytes is a string
    const char *file;
    int line;
};

struct MockScript {
    MockValue *values;
    size_t used;
    size_t cap;
    int returns; // return values given
    int *expected; // per parameter: expectations given
    int scripted;  // the calls the script covers
    const char *file; // where the test last scripted the mock
    int line;
};

// The mock's script for the running `test`, made (and the mock tied to the
// test) on first use; null outside a running test or when memory runs out.
MockScript *mock_script(t_test *test, t_qk_mock *mock);
// At the end of a test: a scripted call that was not made fails the test
// (unless it failed or skipped already); then every mock it used is
// cleared, so that a test run in the runner's own process leaves nothing.
void finish_mocks(t_test *test);

} // namespace qk

#endif
