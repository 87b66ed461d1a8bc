/* SPDX-License-Identifier: MIT
 * 1,000 trivial tests, each isolated in its own process: what a run of
 * libqk costs per test. Time it with: time ./qk_thousand > /dev/null
 */
#include <qk/qk.h>

#include <stdio.h>

static QK_TEST(trivial)
{
    QK_ASSERT(test != NULL);
}

static void hundred(t_suite *suite)
{
    char name[16];
    for (int i = 0; i < 100; ++i) {
        snprintf(name, sizeof name, "trivial_%02d", i); /* names are unique in a suite */
        suite_register(suite, name, trivial);
    }
}

int main(void)
{
    t_qk *qk = qk_create("1,000 isolated tests");
    if (qk == NULL)
        return 1;
    for (int i = 0; i < 10; ++i)
        qk_add_suite(qk, "hundred", hundred);
    int failed = qk_exec(qk);
    int all_ran = qk_count_tests(qk) == 1000;
    qk_del(qk);
    return failed || !all_ran;
}
