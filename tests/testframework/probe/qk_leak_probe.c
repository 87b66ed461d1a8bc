/* SPDX-License-Identifier: MIT
 * A test program built with AddressSanitizer around the libqk of the build,
 * sanitized or not: its leaking test must fail with the sanitizer's report,
 * its other test must pass.
 */
#include "qk.h"

#include <stdlib.h>

static void *volatile kept;

static __attribute__((noinline)) void lose_memory(void) {
    for (int i = 0; i < 64; ++i) {
        char *p = malloc(48);
        if (p != NULL) p[0] = 1;
        kept = p;
    }
    kept = NULL;
}

static QK_TEST(leaks) {
    lose_memory();
    QK_ASSERT(1);
}

/* One block whose address the test's own frame held last (stored once, so
 * that an optimiser keeps the allocation). */
static QK_TEST(loses_one_block) {
    char *lost = calloc(64, 1);
    QK_ASSERT(lost != NULL);
    kept = lost;
    kept = NULL;
}

static QK_TEST(keeps_nothing) {
    free(malloc(48));
    QK_ASSERT(1);
}

static void leaking(t_suite *suite) {
    QK_REGISTER(suite, leaks);
    QK_REGISTER(suite, loses_one_block);
    QK_REGISTER(suite, keeps_nothing);
}

int main(int argc, char **argv) {
    t_qk *qk = qk_create("leak probe");
    if (qk == NULL) return 3;
    QK_ADD_SUITE(qk, leaking);
    int status = qk_main(qk, argc, argv);
    qk_del(qk);
    return status;
}
