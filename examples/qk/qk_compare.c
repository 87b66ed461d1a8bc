/* SPDX-License-Identifier: MIT
 * Seventeen tests, one of each thing a test suite meets: a fixture, an
 * expected abort and an expected exit, printed output, a float, a string and
 * a multi-line text that differ, a crash, a hang, a leak, a skip, a
 * parameterised test, a grandchild process, a test that prints 50 MiB, one
 * that exits early, and a mocked function. It is the suite to write in any
 * framework to set them side by side; here it shows what each failure looks
 * like in libqk's report.
 *
 *     cc -std=c11 qk_compare.c $(pkg-config --cflags --libs qk_main) -Wl,--wrap=time
 *     ./qk_compare --no-color
 *
 * (-Wl,--wrap=time puts the mock of time(2) below in place of the real one;
 * in CMake, qk_mock(qk_compare time).)
 *
 * The suites "diffs", "broken" and "endings" hold the failures, so the
 * program exits with 1. The leak is seen only where the program has
 * LeakSanitizer (an AddressSanitizer build); elsewhere that test passes.
 */
#define _POSIX_C_SOURCE 200809L

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "qk.h"

/* ---- A fixture: a stack made and freed in each test's process ----------- */

struct stack {
    int items[8];
    int size;
};

static QK_TEST(make_stack)
{
    test->user = calloc(1, sizeof(struct stack));
    QK_ASSERT_NOT_NULL(test->user);
}

static QK_TEST(free_stack)
{
    free(test->user);
}

QK_SUITE_FIXTURE(fixture, make_stack, free_stack);

QK_TEST_CASE(fixture, push_then_pop)
{
    struct stack *stack = (struct stack *)test->user;
    stack->items[stack->size++] = 7;
    QK_ASSERT_INT_EQ(stack->items[--stack->size], 7);
    QK_ASSERT_INT_EQ(stack->size, 0);
}

/* ---- Endings a test expects, and one it does not -------------------------- */

QK_TEST_CASE(endings, abort_is_expected, .signal = SIGABRT)
{
    QK_EXPECT_STDERR("^fatal: the queue is empty");
    fputs("fatal: the queue is empty\n", stderr);
    abort();
}

QK_TEST_CASE(endings, exit_is_expected)
{
    QK_EXPECT_EXIT(3);
    exit(3);
}

/* The body stops before its end with status 0: a failure, not a pass. */
QK_TEST_CASE(endings, exits_early)
{
    QK_CHECKPOINT();
    exit(0);
}

/* ---- What a test prints ----------------------------------------------------- */

QK_TEST_CASE(output, printed)
{
    printf("%d apples\n", 3);
    QK_ASSERT_OUTPUT_EQ("3 apples\n");
}

/* 50 MiB in lines of 64 bytes: the first MiB is kept for the checks, the
 * rest counted and dropped while the test runs. */
QK_TEST_CASE(output, prints_50_mib)
{
    for (long line = 0; line < 50L * 1024 * 1024 / 64; ++line)
        printf("line %09ld: the quick brown fox jumps over the lazy dog..\n", line);
    QK_ASSERT_OUTPUT_PREFIX("line 000000000: the quick brown fox");
}

/* ---- Values that differ ------------------------------------------------------- */

QK_TEST_CASE(diffs, float_in_ulps)
{
    float sum = 0.0f;
    for (int i = 0; i < 10; ++i)
        sum += 0.1f;
    QK_ASSERT_FLOAT_ULP(sum, 1.0f, 0);
}

QK_TEST_CASE(diffs, long_string)
{
    const char *got = "The quick brown fox jumps over the lazy dog, and then over the lazy cat.";
    QK_ASSERT_STR_EQ(got, "The quick brown fox jumps over the lazy dog, and then over the lazy bat.");
}

QK_TEST_CASE(diffs, several_lines)
{
    const char *got = "[server]\nhost = example.org\nport = 8080\ntimeout = 30\n";
    QK_ASSERT_STR_EQ(got, "[server]\nhost = example.org\nport = 8081\ntimeout = 30\n");
}

/* ---- Tests that break ----------------------------------------------------------- */

/* The report names the last place the test reached: the checkpoint. */
QK_TEST_CASE(broken, crashes)
{
    QK_ASSERT_INT_EQ(strlen("zq"), 2);
    QK_CHECKPOINT();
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

/* ---- A skip, and one body for each row of a table ----------------------------- */

QK_TEST_CASE(optional, needs_a_server)
{
    if (getenv("QK_EXAMPLE_SERVER") == NULL)
        QK_SKIP("QK_EXAMPLE_SERVER is not set");
    QK_ASSERT_STR_NE(getenv("QK_EXAMPLE_SERVER"), "");
}

static const struct row {
    const char *name;
    const char *text;
    long value;
} rows[] = {
    {"decimal", "42", 42},
    {"hexadecimal", "0x2a", 42},
};

QK_TEST_CASE_TABLE(table, parses, rows, name)
{
    const struct row *row = QK_ROW(struct row);
    long value = strtol(row->text, NULL, 0);
    QK_ASSERT_MSGF(value == row->value, "\"%s\" read as %ld", row->text, value);
}

/* ---- Processes a test starts ------------------------------------------------ */

/* The child leaves a grandchild waiting forever; it does not outlive the
 * test, which passes. */
QK_TEST_CASE(processes, leaves_a_grandchild)
{
    pid_t child = fork();
    QK_ASSERT_INT_GE(child, 0);
    if (child == 0) {
        if (fork() == 0)
            pause();
        _exit(0);
    }
    int status = 0;
    QK_ASSERT_INT_EQ(waitpid(child, &status, 0), child);
    QK_ASSERT_INT_EQ(WIFEXITED(status) && WEXITSTATUS(status) == 0, 1);
}

/* ---- A mocked function --------------------------------------------------- */

/* The code under test reads the clock, which the test scripts: the call
 * returns 09:00 UTC. Nothing of the script reaches another test. */
static const char *part_of_day(void)
{
    return time(NULL) % 86400 < 12 * 3600 ? "morning" : "afternoon";
}

QK_MOCK(time_t, time, time_t *, out);

QK_TEST_CASE(mocks, reads_a_scripted_clock)
{
    QK_MOCK_EXPECT(time, out, NULL);
    QK_MOCK_RETURN(time, (time_t)9 * 3600);
    QK_ASSERT_STR_EQ(part_of_day(), "morning");
    QK_ASSERT_INT_EQ(QK_MOCK_CALLS(time), 1);
}
