/* SPDX-License-Identifier: MIT
 * A user's C program: zq_printf and the libzq utilities, tested with libqk. */
#include <stdlib.h>
#include <string.h>

#include <qk/qk.h>
#include <zq/zq_printf.h>

static QK_TEST(joins)
{
    char *s = zq_strjoin("zq", "lib");
    QK_ASSERT(s != NULL && strcmp(s, "zqlib") == 0);
    free(s);
}

static void utilities(t_suite *suite) { suite_register(suite, "joins", joins); }

int main(void)
{
    /* The macro comes from the header and zq_version() from the linked library, so a mismatch
       shows that the two are of different versions. */
    if (strcmp(zq_version(), ZQ_VERSION_STRING) != 0)
        return 2;
    if (zq_printf("C %s: [%+5d] [%.40f] [%-4s]\n", zq_version(), 42, 0.1, "ok") < 0)
        return 2;
    t_qk *qk = qk_create("consumer_c");
    if (qk == NULL || qk_add_suite(qk, "utilities", utilities) == NULL)
        return 2;
    int failed = qk_exec(qk);
    /* The result is already saved in failed, so it outlives qk. */
    qk_del(qk);
    return failed;
}
