/* SPDX-License-Identifier: MIT
 * Testing zq_printf with libqk: each row of the table is one test, run in a
 * process of its own, so redirecting descriptor 1 inside a test cannot
 * disturb the report or another test.
 */
#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <qk/qk.h>
#include <zq/zq_printf.h>

/* Runs zq_printf with descriptor 1 on a temporary file and copies what it
 * wrote into `out` (NUL-terminated); returns zq_printf's result. */
static int capture(char *out, size_t size, const char *format, ...)
{
    FILE *file = tmpfile();
    /* Keeps the original standard output reachable, because dup2 then points descriptor 1 at the
       temporary file. */
    int saved = dup(1);
    /* A failed setup returns -2, which matches neither a text length nor the -1 that
       null_format_is_refused expects, so it cannot pass for a result of zq_vprintf. */
    if (file == NULL || saved < 0 || dup2(fileno(file), 1) < 0)
        return -2;
    va_list ap;
    va_start(ap, format);
    int result = zq_vprintf(format, ap);
    va_end(ap);
    /* Descriptor 1 goes back before the caller's assertions run, so later output no longer lands
       in the temporary file. */
    dup2(saved, 1);
    close(saved);
    /* Duplicated descriptors share one file offset, which the printing left at the end of the
       text; without the rewind fread would find nothing. */
    rewind(file);
    /* One byte stays free for the NUL. Longer output is cut to size - 1 bytes, while the returned
       count is still the one zq_vprintf gave. */
    size_t n = fread(out, 1, size - 1, file);
    out[n] = '\0';
    fclose(file);
    return result;
}

struct row {
    const char *name;
    const char *format;
    const char *expected;
};

static const struct row rows[] = {
    {"plain_text", "hello, world\n", "hello, world\n"},
    {"empty_format", "", ""},
    {"percent_percent", "100%%", "100%"},
    {"percent_with_width", "%5%", "    %"},
    {"percent_left_justified", "[%-5%]", "[%    ]"},
    {"percent_zero_padded", "%05%", "0000%"},
    {"text_around_percents", "a%%b%%c", "a%b%c"},
};

/* Conversions, each with one argument of the kind its directive takes. */
enum kind { INT, LONG_LONG, UNSIGNED, STRING, DOUBLE, LONG_DOUBLE };

/* One row of the conversion table: `kind` selects which of `integer`, `string` and `real` is
   passed, and the other two are fillers. */
struct conversion_row {
    const char *name;
    const char *format;
    enum kind kind;
    long long integer;
    const char *string;
    long double real;
    const char *expected;
};

/* 2.5, 0.125 and 1.0625 are exact in binary, so their rows test true ties: 2.5 goes to the even 2,
   but 0.125 goes to 0.13 where rounding to even would give 0.12. */
static const struct conversion_row conversions[] = {
    {"signed_with_width", "[%5d]", INT, -42, NULL, 0, "[  -42]"},
    {"zero_padded_sign", "%+06d", INT, 42, NULL, 0, "+00042"},
    {"long_long_minimum", "%lld", LONG_LONG, -9223372036854775807LL - 1, NULL, 0,
     "-9223372036854775808"},
    {"hex_alternate", "%#010x", UNSIGNED, 255, NULL, 0, "0x000000ff"},
    {"octal_alternate", "%#o", UNSIGNED, 8, NULL, 0, "010"},
    {"string_precision", "[%-6.3s]", STRING, 0, "abcdef", 0, "[abc   ]"},
    {"null_string", "%s", STRING, 0, NULL, 0, "(null)"},
    {"exact_tenth", "%.30f", DOUBLE, 0, NULL, 0.1L, "0.100000000000000005551115123126"},
    {"half_to_even_at_zero", "%.0f", DOUBLE, 0, NULL, 2.5L, "2"},
    {"half_up_above_zero", "%.2f", DOUBLE, 0, NULL, 0.125L, "0.13"},
    {"long_double", "%.3Lf", LONG_DOUBLE, 0, NULL, -1.0625L, "-1.063"},
};

static int capture_row(char *out, size_t size, const struct conversion_row *row)
{
    /* A variadic callee reads each argument with the type its directive names, so each case casts
       to exactly that type. For DOUBLE the cast also rounds 0.1L to the nearest double, whose
       digits exact_tenth expects. */
    switch (row->kind) {
    case INT: return capture(out, size, row->format, (int)row->integer);
    case LONG_LONG: return capture(out, size, row->format, row->integer);
    case UNSIGNED: return capture(out, size, row->format, (unsigned)row->integer);
    case STRING: return capture(out, size, row->format, row->string);
    case DOUBLE: return capture(out, size, row->format, (double)row->real);
    case LONG_DOUBLE: return capture(out, size, row->format, row->real);
    }
    return -2;
}

static QK_TEST(converts_row)
{
    const struct conversion_row *row = &conversions[test->test_type];
    char out[256];
    int n = capture_row(out, sizeof out, row);
    QK_ASSERT_MSG(strcmp(out, row->expected) == 0, row->format);
    /* The result must equal the number of bytes written, without the NUL: 7 for "[  -42]". */
    QK_ASSERT(n == (int)strlen(row->expected));
}

/* The row is chosen by the test's test_type, which libqk leaves to us. */
static QK_TEST(prints_row)
{
    const struct row *row = &rows[test->test_type];
    char out[256];
    int n = capture(out, sizeof out, row->format);
    QK_ASSERT_MSG(strcmp(out, row->expected) == 0, row->format);
    QK_ASSERT(n == (int)strlen(row->expected));
}

static QK_TEST(null_format_is_refused)
{
    char out[16];
    errno = 0;
    QK_ASSERT(capture(out, sizeof out, NULL) == -1);
    QK_ASSERT(errno == EINVAL);
    /* An empty capture shows that nothing was written before the format was refused. */
    QK_ASSERT(out[0] == '\0');
}

static QK_TEST(closed_output_is_an_error)
{
    close(1);
    errno = 0;
    QK_ASSERT(zq_printf("lost") == -1);
    QK_ASSERT(errno == EBADF);
}

static void formats(t_suite *suite)
{
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        /* All rows share one body, so the index stored in test_type is what tells the tests apart. */
        t_test *test = suite_register(suite, rows[i].name, prints_row);
        if (test != NULL)
            test->test_type = (int)i;
    }
}

static void conversion_rows(t_suite *suite)
{
    for (size_t i = 0; i < sizeof conversions / sizeof conversions[0]; ++i) {
        t_test *test = suite_register(suite, conversions[i].name, converts_row);
        if (test != NULL)
            test->test_type = (int)i;
    }
}

static void errors(t_suite *suite)
{
    suite_register(suite, "null_format_is_refused", null_format_is_refused);
    suite_register(suite, "closed_output_is_an_error", closed_output_is_an_error);
}

int main(void)
{
    t_qk *qk = qk_create("zq_printf");
    if (qk == NULL)
        return 1;
    qk_add_suite(qk, "formats", formats);
    qk_add_suite(qk, "conversions", conversion_rows);
    qk_add_suite(qk, "errors", errors);
    /* The result is saved before qk_del and becomes the exit status. */
    int failed = qk_exec(qk);
    qk_del(qk);
    return failed;
}
