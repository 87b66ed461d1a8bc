/* SPDX-License-Identifier: MIT
 * One lost block, the plainest leak there is, in every row of a table: each
 * row is a test of its own process, so each run of the program checks for
 * the leak once a row. leak_levels.sh builds it with AddressSanitizer at
 * each optimisation level; the table's rows must all fail and the other
 * tests pass.
 */
#include "qk.h"

#include <stdlib.h>
#include <string.h>

typedef struct {
    const char *name;
} t_round;

static const t_round rounds[25] = {{0}};

QK_TEST_CASE_TABLE(leak, loses_one_block, rounds, name) {
    char *p = malloc(64);
    QK_ASSERT(p != NULL);
    strcpy(p, "lost");
    QK_ASSERT_STR_EQ(p, "lost");
    p = NULL;
}

/* Ends the process from the body: the check at exit must still see the
 * runner's records, which only the first stack's live frames hold. */
QK_TEST_CASE(leak, exits_as_expected) {
    QK_EXPECT_EXIT(3);
    exit(3);
}

QK_TEST_CASE(leak, frees_its_block) {
    char *p = malloc(64);
    QK_ASSERT(p != NULL);
    strcpy(p, "kept");
    QK_ASSERT_STR_EQ(p, "kept");
    free(p);
}
