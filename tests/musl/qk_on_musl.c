/* SPDX-License-Identifier: MIT
 * libqk and libzqprintf, shared, on musl: two passing tests, a failing
 * assertion and a crash, each run in its own process and reported, and
 * zq_printf's output. */
#include <signal.h>
#include <stdlib.h>
#include <string.h>

#include <qk/qk.h>
#include <zq/zq_printf.h>

static QK_TEST(passes) { QK_ASSERT_INT_EQ(zq_strlen("musl"), 4); }
static QK_TEST(fails) { QK_ASSERT_INT_EQ(1, 2); }
static QK_TEST(crashes) { raise(SIGSEGV); }
static QK_TEST(formats)
{
    char buf[16];
    QK_ASSERT_INT_EQ(zq_snprintf(buf, sizeof buf, "%.3f", 0.0625), 5);
    QK_ASSERT_STR_EQ(buf, "0.063");
}

static void suite(t_suite *s)
{
    suite_register(s, "passes", passes);
    suite_register(s, "fails", fails);
    suite_register(s, "crashes", crashes);
    suite_register(s, "formats", formats);
}

int main(void)
{
    if (zq_printf("musl: [%6.4d] [%.2f]\n", 42, 2.5) != 22)
        return 2;
    t_qk *qk = qk_create("musl");
    if (qk == NULL || qk_add_suite(qk, "on_musl", suite) == NULL)
        return 2;
    int failed = qk_exec(qk);
    qk_del(qk);
    /* the failing and the crashing test fail, as they must (the report says
     * which); a run that saw no failure is wrong */
    return failed > 0 ? 0 : 1;
}
