/* SPDX-License-Identifier: MIT
 * A test program with no registration code and no main: each QK_TEST_CASE
 * registers itself, and libqk_main supplies main (qk_main's command line).
 *
 *     cc -std=c11 qk_cases.c $(pkg-config --cflags --libs qk_main)
 *     ./qk_cases --no-color          the report
 *     ./qk_cases --list              suite.test names, in source order
 *
 * Most tests pass; the suite "optional" shows a skipped and a disabled test,
 * and the suite "broken" what a wrong value, a crash, a hang and (with
 * AddressSanitizer) a leak look like in the report: the program exits with 1.
 */
#define _POSIX_C_SOURCE 200809L

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <qk/qk.h>

static int parse_int(const char *text)
{
    return (int)strtol(text, NULL, 10);
}

/* ---- Values ------------------------------------------------------------- */

QK_TEST_CASE(values, integers)
{
    QK_ASSERT_INT_EQ(parse_int("42"), 42);
    QK_ASSERT_INT_LT(parse_int("-7"), 0);
}

QK_TEST_CASE(values, strings)
{
    char buf[16];
    snprintf(buf, sizeof buf, "%s-%d", "zq", 7);
    QK_ASSERT_STR_EQ(buf, "zq-7");
}

QK_TEST_CASE(values, float_tolerance)
{
    QK_ASSERT_NEAR(0.1 + 0.2, 0.3, 1e-12);
    /* 0.1 + 0.2 is the double right after 0.3: one step apart. */
    QK_ASSERT_DOUBLE_ULP(0.1 + 0.2, 0.3, 1);
}

QK_TEST_CASE(values, printed_output)
{
    printf("%d apples\n", 3);
    QK_ASSERT_OUTPUT_EQ("3 apples\n");
}

/* ---- A fixture: runs in each test's process ----------------------------- */

static QK_TEST(open_scratch)
{
    FILE *scratch = tmpfile();
    QK_ASSERT_NOT_NULL(scratch);
    test->user = scratch;
}

static QK_TEST(close_scratch)
{
    if (test->user != NULL)
        fclose((FILE *)test->user);
}

QK_SUITE_FIXTURE(files, open_scratch, close_scratch);

QK_TEST_CASE(files, writes_to_scratch)
{
    FILE *scratch = (FILE *)test->user;
    QK_ASSERT_INT_EQ(fputs("hello", scratch) >= 0, 1);
    QK_ASSERT_INT_EQ(ftell(scratch), 5);
}

/* ---- One body, one test per row ----------------------------------------- */

struct row {
    const char *name;
    const char *text;
    int value;
};

static const struct row rows[] = {
    {"zero", "0", 0},
    {"negative", "-12", -12},
    {"leading_space", "  8", 8},
};

QK_TEST_CASE_TABLE(table, parses, rows, name)
{
    const struct row *row = QK_ROW(struct row);
    QK_ASSERT_INT_EQ(parse_int(row->text), row->value);
}

/* ---- Endings -------------------------------------------------------------- */

QK_TEST_CASE(endings, abort_is_expected, .signal = SIGABRT)
{
    abort();
}

QK_TEST_CASE(endings, exit_status_is_expected)
{
    QK_EXPECT_EXIT(3);
    exit(3);
}

/* ---- Tests that do not run ------------------------------------------------ */

QK_TEST_CASE(optional, needs_a_server)
{
    if (getenv("QK_EXAMPLE_SERVER") == NULL)
        QK_SKIP("QK_EXAMPLE_SERVER is not set");
    QK_ASSERT_STR_NE(getenv("QK_EXAMPLE_SERVER"), "");
}

QK_TEST_CASE(optional, DISABLED_not_ready_yet)
{
    QK_FAIL("a disabled test never runs");
}

/* ---- What failures look like ---------------------------------------------- */

QK_TEST_CASE(broken, wrong_value)
{
    QK_ASSERT_INT_EQ(parse_int("41"), 42);
}

QK_TEST_CASE(broken, crashes)
{
    raise(SIGSEGV);
}

QK_TEST_CASE(broken, hangs, .timeout = 100)
{
    pause();
}

/* Fails where the program has LeakSanitizer (an AddressSanitizer build). */
QK_TEST_CASE(broken, leaks)
{
    char *lost = calloc(64, 1);
    QK_ASSERT_NOT_NULL(lost);
    lost = NULL;
}
