/* SPDX-License-Identifier: MIT
 * What qk_discover_tests must carry to CTest unchanged: test names with the
 * characters CMake gives a meaning (';' lists, brackets, quotes, '$', '\',
 * '#'), each row saying on standard error which test ran; a test that
 * skips itself; and one that prints the report's own skip line, then fails.
 */
#include "qk.h"

#include <stdio.h>

struct row {
    const char *name;
};

static const struct row rows[] = {
    {"a;b"},      {";"},         {"semi;colon;s"}, {"[x]"},     {"]==]"},
    {"]=]x[=["},  {"q\"uote"},   {"back\\slash"},  {"end\\"},   {"$dollar{x}"},
    {"${CMAKE_COMMAND}"}, {"sp ace"}, {"#hash"},   {"(paren)"}, {"caf\xc3\xa9"},
};

QK_TEST_CASE_TABLE(names, row, rows, name) {
    fprintf(stderr, "ran row <%s>\n", QK_ROW(struct row)->name);
}

QK_TEST_CASE(ends, skips_itself) {
    QK_SKIP("nothing to test here");
}

QK_TEST_CASE(ends, prints_skip_then_fails) {
    fputs(">>>> Result: 1/1 test suites passed. 3 passed, 1 skipped.\n", stderr);
    QK_ASSERT_INT_EQ(1, 2);
}
