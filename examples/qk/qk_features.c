/* SPDX-License-Identifier: MIT
 * libqk's assertions, a fixture, a table-driven suite and the command line,
 * in C11 linked with the C compiler (no C++ runtime).
 *
 *   ./qk_features                  the coloured report
 *   ./qk_features --list           suite.test names
 *   ./qk_features -j 4 --filter 'strings.*' --tap out.tap --junit out.xml
 *   ./qk_features --help
 *
 * Every test here passes; change an expected value to see a failure text
 * such as "qk_features.c:41: parse_int("42") == 41: got 42".
 */
#define _POSIX_C_SOURCE 200809L

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <qk/qk.h>

static int parse_int(const char *text)
{
    return (int)strtol(text, NULL, 10);
}

/* ---- Value-showing assertions ---------------------------------------- */

static QK_TEST(integers)
{
    QK_ASSERT_INT_EQ(parse_int("42"), 42);
    QK_ASSERT_INT_LT(parse_int("-7"), 0);
    QK_ASSERT_UINT_GE(strlen("zq"), 2u);
}

static QK_TEST(strings)
{
    char buf[32];
    snprintf(buf, sizeof buf, "%s-%d", "zq", 7);
    QK_ASSERT_STR_EQ(buf, "zq-7");
    QK_ASSERT_STR_NE(buf, "zq-8");
    QK_ASSERT_MEM_EQ(buf, "zq", 2);
}

static QK_TEST(pointers_and_floats)
{
    char *copy = strdup("x");
    QK_ASSERT_NOT_NULL(copy);
    free(copy);
    QK_ASSERT_NULL(strchr("abc", 'z'));
    QK_ASSERT_NEAR(0.1 + 0.2, 0.3, 1e-12);
}

static QK_TEST(non_fatal_checks)
{
    /* EXPECT records a failure and goes on; the first one is reported. */
    QK_EXPECT_INT_EQ(parse_int("1"), 1);
    QK_EXPECT_STR_EQ("same", "same");
}

/* ---- What the test printed --------------------------------------------- */

static QK_TEST(printed_output)
{
    printf("%d apples\n", 3);
    QK_ASSERT_OUTPUT_EQ("3 apples\n");
    printf("and %s", "pears");
    QK_ASSERT_OUTPUT_PREFIX("3 apples");
    QK_ASSERT_OUTPUT_CONTAINS("pears");
}

/* ---- A fixture: runs in each test's process, teardown even after a failed
 * assertion ------------------------------------------------------------ */

static QK_TEST(make_scratch_file)
{
    FILE *scratch = tmpfile();
    QK_ASSERT_NOT_NULL(scratch);
    test->user = scratch;
}

static QK_TEST(close_scratch_file)
{
    if (test->user != NULL)
        fclose((FILE *)test->user);
}

static QK_TEST(writes_to_scratch)
{
    FILE *scratch = (FILE *)test->user;
    QK_ASSERT_INT_EQ(fputs("hello", scratch) >= 0, 1);
    QK_ASSERT_INT_EQ(ftell(scratch), 5);
}

/* ---- A table-driven suite: the registration function gets the table --- */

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

static QK_TEST(parses_row)
{
    const struct row *row = (const struct row *)test->user;
    QK_ASSERT_INT_EQ(parse_int(row->text), row->value);
}

static void table(t_suite *suite, void *user)
{
    const struct row *table_rows = (const struct row *)user;
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i)
        suite_register_with(suite, table_rows[i].name, parses_row, (void *)&table_rows[i]);
}

/* ---- Registration: the function's name is the test's -------------------- */

/* ---- Places, messages with arguments, more checks --------------------- */

static QK_TEST(more_checks)
{
    int n = 3;
    short got[] = {1, 2, 3}, want[] = {1, 2, 3};
    unsigned char bytes[] = {0, 255};
    char line[16] = {0};

    QK_ASSERT_MSGF(n == 3, "n is %d", n);
    QK_EXPECT_MSGF(n > 0, "n is %d", n);
    QK_EXPECT(n != 0);
    QK_CHECKPOINT(); /* a crash from here on is reported "after" this line */
    QK_ASSERT_PTR_EQ(&got[0], got);
    QK_ASSERT_PTR_NE(got, want);
    QK_ASSERT_FLOAT_ULP(0.1f + 0.2f, 0.3f, 1);
    QK_ASSERT_LDOUBLE_ULP(1.0L / 3, 1 / 3.0L, 0);
    QK_ASSERT_INT_ARRAY_EQ(got, want, 3);
    QK_ASSERT_UINT_ARRAY_EQ(bytes, bytes, 2);
    QK_ASSERT_STR_EQ("one\ntwo\n", "one\ntwo\n");
    QK_STDIN("typed\n");
    QK_ASSERT(fgets(line, sizeof line, stdin) != NULL);
    QK_ASSERT_STR_EQ(line, "typed\n");
}

/* A death test that checks the message: an abort, and what it printed. */
static QK_TEST(aborts_with_a_message)
{
    QK_EXPECT_SIGNAL(SIGABRT);
    QK_EXPECT_STDERR("^fatal: size [0-9]+ is too large$");
    fprintf(stderr, "fatal: size %d is too large\n", 4096);
    abort();
}

static void values(t_suite *suite)
{
    QK_REGISTER(suite, integers);
    QK_REGISTER(suite, strings);
    QK_REGISTER(suite, pointers_and_floats);
    QK_REGISTER(suite, non_fatal_checks);
    QK_REGISTER(suite, printed_output);
    QK_REGISTER(suite, more_checks);
    QK_REGISTER(suite, aborts_with_a_message);
}

static void files(t_suite *suite)
{
    suite_set_fixture(suite, make_scratch_file, close_scratch_file);
    QK_REGISTER(suite, writes_to_scratch);
}

int main(int argc, char **argv)
{
    t_qk *qk = qk_create("libqk features");
    if (qk == NULL)
        return 1;
    QK_ADD_SUITE(qk, values);
    QK_ADD_SUITE(qk, files);
    QK_ADD_SUITE_WITH(qk, table, (void *)rows);
    int status = qk_main(qk, argc, argv); /* 0 passed, 1 failed, 2 usage */
    qk_del(qk);
    return status;
}
