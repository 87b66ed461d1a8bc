/* SPDX-License-Identifier: MIT
 * A C11 program that uses libqk, linked by the C compiler with no C++
 * runtime: cc -std=c11 qk_c11.c -Itestframework/includes libqk.a
 *
 * Every test here passes, including the ones that end by a signal they
 * expect, so the program exits with 0.
 */
#define _POSIX_C_SOURCE 200809L

#include <signal.h>
#include <stdlib.h>
#include <string.h>

#include <qk/qk.h>

static QK_TEST(strings_compare)
{
    QK_ASSERT(strcmp("abc", "abd") < 0);
    QK_ASSERT_MSG(strlen("zq") == 2, "strlen counts two characters");
}

static QK_TEST(abort_is_expected)
{
    QK_EXPECT_SIGNAL(SIGABRT);
    abort();
}

static QK_TEST(crash_is_expected)
{
    QK_EXPECT_SIGNAL(SIGSEGV);
    raise(SIGSEGV);
}

static void basics(t_suite *suite)
{
    suite_register(suite, "strings_compare", strings_compare);
}

static void signals(t_suite *suite)
{
    suite_register(suite, "abort_is_expected", abort_is_expected);
    t_test *test = suite_register(suite, "crash_is_expected", crash_is_expected);
    if (test != NULL)
        test->timeout = 2000; /* milliseconds */
}

int main(void)
{
    t_qk *qk = qk_create("libqk from C11");
    if (qk == NULL)
        return 1;
    qk->desc = "linked with the C compiler, no C++ runtime";
    qk_add_suite(qk, "basics", basics);
    qk_add_suite(qk, "signals", signals);
    int failed = qk_exec(qk);
    qk_del(qk);
    return failed;
}
