/* SPDX-License-Identifier: MIT
 * test: one libqk test, its assertions and how it runs.
 *
 * A test body is a function `void body(t_test *test)`. It runs in a child
 * process of its own, in a process group of its own, so a crash, an abort or
 * a hang fails that test and the run goes on; there it gets that process's
 * own copy of the record. The assertion macros below expect the body's
 * parameter to be named `test` (QK_TEST declares it so).
 *
 * Ownership: a test owns its name (a copy), the texts the runner received
 * from the child (`report`) and the captured output (`output`); test_del
 * releases them with the record. `last_assert_cond` and `msg` are borrowed:
 * test_assert_prep stores the caller's pointers without copying.
 */
#ifndef QK_TEST_H
#define QK_TEST_H

#include <stddef.h>

#include "qk_lst.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Time limit of a test whose `timeout` is 0 or negative, in milliseconds. */
#define QK_DEFAULT_TIMEOUT_MS 5000

/* Values of `debug`. */
#define QK_DEBUG_OFF 0
/* Isolated as usual; a failed test's captured standard output is printed
 * after its suite's line. */
#define QK_DEBUG_OUTPUT 1
/* Runs in the runner's own process with no time limit and no capture, for a
 * debugger: a crash then ends the whole run, as a debugger wants. */
#define QK_DEBUG_INPROCESS 2

typedef struct s_test t_test;
typedef void t_test_fn(t_test *test);

struct s_test {
    char *name;                   /* owned copy */
    const char *last_assert_cond; /* condition text of the last prepared assertion */
    const char *msg;              /* message of the last prepared assertion */
    t_test_fn *fn;                /* the body */
    int is_fail;                  /* nonzero once the test failed */
    int expected_signum;          /* the test passes exactly when it ends by this signal */
    int test_type;                /* free for the caller; the runner ignores it */
    int sig;                      /* the signal that ended the test (SIGALRM: time limit) */
    int debug;                    /* QK_DEBUG_OFF, QK_DEBUG_OUTPUT or QK_DEBUG_INPROCESS */
    int timeout;                  /* time limit in milliseconds; <= 0: QK_DEFAULT_TIMEOUT_MS */

    /* Kept by the runner. */
    int timed_out;                /* 1 when the runner stopped the test at its limit */
    char *report;                 /* owned storage of the texts received from the child */
    char *output;                 /* owned captured standard output (debug only), or null */
    size_t output_len;
    void *run;                    /* the running test's context; null outside a run */
    const char *fail_file;        /* source file of the first failure, or null */
    int fail_line;                /* its line, 0 when unknown */
    int ran;                      /* 1 once the runner has a result for the test */
    long long duration_us;        /* how long the test ran, in microseconds */
    const char *more_failures;    /* the failures after the first, one a line ("t.c:42: text",
                                     control characters escaped), or null; owned with `report` */
    unsigned long long output_dropped; /* bytes of standard output past the runner's limit,
                                          counted and dropped */

    /* Set at registration. */
    void *user;                   /* the caller's pointer, for table-driven tests */
    t_test_fn *setup;             /* the suite's fixture, run in the test's process */
    t_test_fn *teardown;          /* runs after the body, also after a failed assertion */
    int disabled;                 /* 1: listed, never run (reported as skipped: "disabled") */
    int expects_exit;             /* 1: passes exactly when it exits with exit_status */
    int exit_status;

    /* Kept by the runner. */
    int skipped;                  /* 1: skipped (QK_SKIP, or disabled); `msg` is the reason */
    const char *fail_detail;      /* the first failure's lines of detail (a diff, a hex dump),
                                     or null; owned with `report` */
};

/* A new test with a copy of `name` and the body `fn`, every other field 0 or
 * null; null when memory runs out. Add it to a suite with suite_add_test. */
t_test *test_create(const char *name, t_test_fn *fn);
/* Releases a t_test and what it owns (item delete function of a suite). */
void test_del(void *item);

/* Runs the test held by `elem`: afterwards `is_fail` is nonzero exactly when
 * the test failed, and `sig` holds the signal that ended it, if one did. */
void test_exec(t_qk_lst_elem *elem);
/* Prints the test's mark: "." in bold green, or F, S, B, T, A in bold red. */
void test_print(t_qk_lst_elem *elem);

/* The test's `is_fail`. */
int test_filter_failed(t_test *test);
/* A new string: "OK !", "ABRT", "SEGV", "BUS!", "TIME" or "FAIL"; the caller
 * frees it. Null when memory runs out. */
char *test_get_failure_type(t_test *test);

/* Records the assertion about to be evaluated (pointers kept, not copied). */
void test_assert_prep(t_test *test, const char *cond, const char *msg, int expected_signum);
/* Fails the test with the last prepared assertion's texts, which are copied
 * at once: the first failure of a test is final. While the runner runs the
 * test, this ends it (after the suite's teardown): control does not come
 * back to the body. Outside a run it only sets `is_fail`. */
void test_fail(t_test *test);
/* The same with the failure's place; with `fatal` 0 the failure is recorded
 * and the body goes on. */
void test_fail_at(t_test *test, const char *file, int line, int fatal);

#if defined(__GNUC__)
#define QK_MAYBE_UNUSED __attribute__((unused))
#else
#define QK_MAYBE_UNUSED
#endif

/* Records the linker gathers. Each QK_TEST leaves a pointer to a t_qk_body
 * in the section "qk_bodies" of the program (or shared object) it is built
 * into, and each QK_TEST_CASE (qk.h) one to a t_qk_case in "qk_cases". The
 * linker collects the pointers of every object into one array and names its
 * bounds __start_<section> and __stop_<section>; the records are constant
 * data, so the registry needs no code at load time and no mutable state.
 * Every file that includes this header adds one null pointer to each
 * section, so both always exist; readers skip null entries. */
typedef struct s_qk_body {
    t_test_fn *fn;    /* the function QK_TEST defined */
    const char *name; /* its name */
    const char *file; /* where it is */
    int line;
} t_qk_body;

#if defined(__GNUC__) && defined(__ELF__)
#define QK_IN_SECTION_(name) __attribute__((used, section(name)))
#define QK_SECTION_BOUND_(symbol) __asm__(symbol) __attribute__((visibility("hidden")))
#else
#error "libqk's test records need an ELF platform and a GNU-compatible compiler"
#endif

static const t_qk_body *const qk_body_anchor_ QK_IN_SECTION_("qk_bodies") = 0;
extern const t_qk_body *const qk_bodies_begin_[] QK_SECTION_BOUND_("__start_qk_bodies");
extern const t_qk_body *const qk_bodies_end_[] QK_SECTION_BOUND_("__stop_qk_bodies");

#define QK_BODY_RECORD_(fname)                                                         \
    static const t_qk_body fname##_qk_record = {fname, #fname, __FILE__, __LINE__};    \
    static const t_qk_body *const fname##_qk_record_at QK_IN_SECTION_("qk_bodies") =   \
        &fname##_qk_record;

/* Declares a test body: QK_TEST(adds_up) { QK_ASSERT(1 + 1 == 2); }
 * The function is registered with suite_register (QK_REGISTER) or used as
 * a suite's fixture; qk_main warns about one that never is.
 * Compiled as C++ with exceptions, the body runs inside a handler that turns
 * an uncaught exception into a failure showing its what() text (the handler
 * is compiled into the test program; libqk itself needs no C++ runtime). */
#if defined(__cplusplus) && defined(__cpp_exceptions) && !defined(QK_NO_EXCEPTION_HANDLER)
#define QK_TEST(fname)                                                                 \
    void fname(t_test *test);                                                          \
    QK_BODY_RECORD_(fname)                                                             \
    static void fname##_qk_body(t_test *test);                                         \
    void fname(t_test *test) { qk_run_cxx_body(test, fname##_qk_body); }               \
    static void fname##_qk_body(t_test *test QK_MAYBE_UNUSED)
#else
#define QK_TEST(fname)                                                                 \
    void fname(t_test *test);                                                          \
    QK_BODY_RECORD_(fname)                                                             \
    void fname(t_test *test QK_MAYBE_UNUSED)
#endif

/* Notes that the body reached this place (the file and line of the call):
 * a test that then crashes, hangs or exits early is reported with the last
 * place it reached, "killed by SIGSEGV after t.c:40", and that place is the
 * failure's place in every report. Every check that passes notes its place
 * the same way; QK_CHECKPOINT() marks one between checks. The place is kept
 * in the result channel the runner reads after the test's end, so it
 * survives a crash; noting it costs a compare and a store. */
void qk_checkpoint_at(t_test *test, const char *file, int line);
#define QK_CHECKPOINT() qk_checkpoint_at(test, __FILE__, __LINE__)

/* Ends the test as failed when `cond` is false, with its text as the reason
 * (as written: QK_ASSERT(p != NULL) reads "t.c:42: p != NULL": every failure
 * starts with its file and line). */
#define QK_ASSERT(cond) QK_ASSERT_TEXT_(1, cond, #cond, NULL)
/* The same with a message, shown in preference to the condition. */
#define QK_ASSERT_MSG(cond, message) QK_ASSERT_TEXT_(1, cond, #cond, message)
/* As QK_ASSERT and QK_ASSERT_MSG, but the body goes on after a failure. */
#define QK_EXPECT(cond) QK_ASSERT_TEXT_(0, cond, #cond, NULL)
#define QK_EXPECT_MSG(cond, message) QK_ASSERT_TEXT_(0, cond, #cond, message)
#define QK_ASSERT_TEXT_(fatal, cond, text, message)                                    \
    do {                                                                               \
        test_assert_prep(test, (text), (message), test->expected_signum);              \
        if (!(cond))                                                                   \
            test_fail_at(test, __FILE__, __LINE__, (fatal));                           \
        else                                                                           \
            qk_checkpoint_at(test, __FILE__, __LINE__);                                      \
    } while (0)
/* Fails the test unconditionally with `message`, at this place. */
#define QK_FAIL(message)                                                               \
    do {                                                                               \
        test_assert_prep(test, NULL, (message), test->expected_signum);                \
        test_fail_at(test, __FILE__, __LINE__, 1);                                     \
    } while (0)
/* Assertions that show values and place. On a failure the text reads
 * "file.c:42: len == 3: got 4": the file, the line, the condition as
 * written and the values. QK_ASSERT_* end the test; QK_EXPECT_* record the
 * failure and let the body go on (the first failure is the one reported).
 * INT compares as long long, UINT as unsigned long long; STR compares C
 * strings (null equals only null) and shows a short view around the first
 * difference; MEM compares n bytes; NEAR passes when |a - b| <= tolerance
 * (never for NaN); OUTPUT compares what the test printed to standard output
 * so far with a text: whole, as a prefix, or as a part. */
enum { QK_OP_EQ, QK_OP_NE, QK_OP_LT, QK_OP_LE, QK_OP_GT, QK_OP_GE };
enum { QK_OUTPUT_EXACT, QK_OUTPUT_PREFIX, QK_OUTPUT_CONTAINS };

void qk_check_int(t_test *test, const char *file, int line, int fatal, const char *cond, int op,
                  long long a, long long b, const char *b_text);
void qk_check_uint(t_test *test, const char *file, int line, int fatal, const char *cond, int op,
                   unsigned long long a, unsigned long long b, const char *b_text);
void qk_check_str(t_test *test, const char *file, int line, int fatal, const char *cond, int op,
                  const char *a, const char *b);
void qk_check_mem(t_test *test, const char *file, int line, int fatal, const char *cond, int op,
                  const void *a, const void *b, size_t n);
void qk_check_null(t_test *test, const char *file, int line, int fatal, const char *cond,
                   int want_null, const void *p);
void qk_check_near(t_test *test, const char *file, int line, int fatal, const char *cond, double a,
                   double b, double tolerance);
void qk_check_output(t_test *test, const char *file, int line, int fatal, const char *cond,
                     int mode, const char *expected);
/* Passes when a and b are at most `ulps` representable doubles apart (+0
 * and -0 are one place; never for NaN; a negative `ulps` fails): a float
 * comparison that scales with the values, "within 4 ULPs". */
void qk_check_double_ulp(t_test *test, const char *file, int line, int fatal, const char *cond,
                         double a, double b, long long ulps);

/* The condition's text is taken here, before the arguments are expanded, so
 * that QK_ASSERT_INT_EQ(n, EOF) reads "n == EOF". */
#define QK_CHECK_INT_(fatal, op, text, a, b, b_text)                                   \
    qk_check_int(test, __FILE__, __LINE__, fatal, text, op, (long long)(a), (long long)(b), b_text)
#define QK_CHECK_UINT_(fatal, op, text, a, b, b_text)                                  \
    qk_check_uint(test, __FILE__, __LINE__, fatal, text, op, (unsigned long long)(a),   \
                  (unsigned long long)(b), b_text)

#define QK_ASSERT_INT_EQ(a, b) QK_CHECK_INT_(1, QK_OP_EQ, #a " == " #b, a, b, #b)
#define QK_ASSERT_INT_NE(a, b) QK_CHECK_INT_(1, QK_OP_NE, #a " != " #b, a, b, #b)
#define QK_ASSERT_INT_LT(a, b) QK_CHECK_INT_(1, QK_OP_LT, #a " < " #b, a, b, #b)
#define QK_ASSERT_INT_LE(a, b) QK_CHECK_INT_(1, QK_OP_LE, #a " <= " #b, a, b, #b)
#define QK_ASSERT_INT_GT(a, b) QK_CHECK_INT_(1, QK_OP_GT, #a " > " #b, a, b, #b)
#define QK_ASSERT_INT_GE(a, b) QK_CHECK_INT_(1, QK_OP_GE, #a " >= " #b, a, b, #b)
#define QK_EXPECT_INT_EQ(a, b) QK_CHECK_INT_(0, QK_OP_EQ, #a " == " #b, a, b, #b)
#define QK_EXPECT_INT_NE(a, b) QK_CHECK_INT_(0, QK_OP_NE, #a " != " #b, a, b, #b)
#define QK_EXPECT_INT_LT(a, b) QK_CHECK_INT_(0, QK_OP_LT, #a " < " #b, a, b, #b)
#define QK_EXPECT_INT_LE(a, b) QK_CHECK_INT_(0, QK_OP_LE, #a " <= " #b, a, b, #b)
#define QK_EXPECT_INT_GT(a, b) QK_CHECK_INT_(0, QK_OP_GT, #a " > " #b, a, b, #b)
#define QK_EXPECT_INT_GE(a, b) QK_CHECK_INT_(0, QK_OP_GE, #a " >= " #b, a, b, #b)

#define QK_ASSERT_UINT_EQ(a, b) QK_CHECK_UINT_(1, QK_OP_EQ, #a " == " #b, a, b, #b)
#define QK_ASSERT_UINT_NE(a, b) QK_CHECK_UINT_(1, QK_OP_NE, #a " != " #b, a, b, #b)
#define QK_ASSERT_UINT_LT(a, b) QK_CHECK_UINT_(1, QK_OP_LT, #a " < " #b, a, b, #b)
#define QK_ASSERT_UINT_LE(a, b) QK_CHECK_UINT_(1, QK_OP_LE, #a " <= " #b, a, b, #b)
#define QK_ASSERT_UINT_GT(a, b) QK_CHECK_UINT_(1, QK_OP_GT, #a " > " #b, a, b, #b)
#define QK_ASSERT_UINT_GE(a, b) QK_CHECK_UINT_(1, QK_OP_GE, #a " >= " #b, a, b, #b)
#define QK_EXPECT_UINT_EQ(a, b) QK_CHECK_UINT_(0, QK_OP_EQ, #a " == " #b, a, b, #b)
#define QK_EXPECT_UINT_NE(a, b) QK_CHECK_UINT_(0, QK_OP_NE, #a " != " #b, a, b, #b)
#define QK_EXPECT_UINT_LT(a, b) QK_CHECK_UINT_(0, QK_OP_LT, #a " < " #b, a, b, #b)
#define QK_EXPECT_UINT_LE(a, b) QK_CHECK_UINT_(0, QK_OP_LE, #a " <= " #b, a, b, #b)
#define QK_EXPECT_UINT_GT(a, b) QK_CHECK_UINT_(0, QK_OP_GT, #a " > " #b, a, b, #b)
#define QK_EXPECT_UINT_GE(a, b) QK_CHECK_UINT_(0, QK_OP_GE, #a " >= " #b, a, b, #b)

#define QK_ASSERT_STR_EQ(a, b)                                                         \
    qk_check_str(test, __FILE__, __LINE__, 1, #a " == " #b, QK_OP_EQ, (a), (b))
#define QK_ASSERT_STR_NE(a, b)                                                         \
    qk_check_str(test, __FILE__, __LINE__, 1, #a " != " #b, QK_OP_NE, (a), (b))
#define QK_EXPECT_STR_EQ(a, b)                                                         \
    qk_check_str(test, __FILE__, __LINE__, 0, #a " == " #b, QK_OP_EQ, (a), (b))
#define QK_EXPECT_STR_NE(a, b)                                                         \
    qk_check_str(test, __FILE__, __LINE__, 0, #a " != " #b, QK_OP_NE, (a), (b))
#define QK_ASSERT_MEM_EQ(a, b, n)                                                      \
    qk_check_mem(test, __FILE__, __LINE__, 1, #a " == " #b, QK_OP_EQ, (a), (b), (n))
#define QK_ASSERT_MEM_NE(a, b, n)                                                      \
    qk_check_mem(test, __FILE__, __LINE__, 1, #a " != " #b, QK_OP_NE, (a), (b), (n))
#define QK_EXPECT_MEM_EQ(a, b, n)                                                      \
    qk_check_mem(test, __FILE__, __LINE__, 0, #a " == " #b, QK_OP_EQ, (a), (b), (n))
#define QK_EXPECT_MEM_NE(a, b, n)                                                      \
    qk_check_mem(test, __FILE__, __LINE__, 0, #a " != " #b, QK_OP_NE, (a), (b), (n))
#define QK_ASSERT_NULL(p) qk_check_null(test, __FILE__, __LINE__, 1, #p " is null", 1, (p))
#define QK_ASSERT_NOT_NULL(p)                                                          \
    qk_check_null(test, __FILE__, __LINE__, 1, #p " is not null", 0, (p))
#define QK_EXPECT_NULL(p) qk_check_null(test, __FILE__, __LINE__, 0, #p " is null", 1, (p))
#define QK_EXPECT_NOT_NULL(p)                                                          \
    qk_check_null(test, __FILE__, __LINE__, 0, #p " is not null", 0, (p))
#define QK_ASSERT_NEAR(a, b, tolerance)                                                \
    qk_check_near(test, __FILE__, __LINE__, 1, #a " ~ " #b, (a), (b), (tolerance))
#define QK_EXPECT_NEAR(a, b, tolerance)                                                \
    qk_check_near(test, __FILE__, __LINE__, 0, #a " ~ " #b, (a), (b), (tolerance))

#define QK_ASSERT_DOUBLE_ULP(a, b, ulps)                                               \
    qk_check_double_ulp(test, __FILE__, __LINE__, 1, #a " ~ " #b, (a), (b), (ulps))
#define QK_EXPECT_DOUBLE_ULP(a, b, ulps)                                               \
    qk_check_double_ulp(test, __FILE__, __LINE__, 0, #a " ~ " #b, (a), (b), (ulps))

#define QK_ASSERT_OUTPUT_EQ(text)                                                      \
    qk_check_output(test, __FILE__, __LINE__, 1, "output == " #text, QK_OUTPUT_EXACT, (text))
#define QK_ASSERT_OUTPUT_PREFIX(text)                                                  \
    qk_check_output(test, __FILE__, __LINE__, 1, "output starts with " #text, QK_OUTPUT_PREFIX, \
                    (text))
#define QK_ASSERT_OUTPUT_CONTAINS(text)                                                \
    qk_check_output(test, __FILE__, __LINE__, 1, "output contains " #text, QK_OUTPUT_CONTAINS, \
                    (text))
#define QK_EXPECT_OUTPUT_EQ(text)                                                      \
    qk_check_output(test, __FILE__, __LINE__, 0, "output == " #text, QK_OUTPUT_EXACT, (text))
#define QK_EXPECT_OUTPUT_PREFIX(text)                                                  \
    qk_check_output(test, __FILE__, __LINE__, 0, "output starts with " #text, QK_OUTPUT_PREFIX, \
                    (text))
#define QK_EXPECT_OUTPUT_CONTAINS(text)                                                \
    qk_check_output(test, __FILE__, __LINE__, 0, "output contains " #text, QK_OUTPUT_CONTAINS, \
                    (text))

/* Messages with arguments, as printf formats (formatted with vsnprintf in
 * the test's process, only when the check fails, so the arguments are
 * evaluated only then): QK_ASSERT_MSGF(n > 0, "n is %d after %s", n, step).
 * QK_FAILF fails unconditionally. The fixed-string forms above are
 * unchanged: their message is never read as a format. */
void qk_fail_printf(t_test *test, const char *file, int line, int fatal, const char *cond,
                    const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 6, 7)))
#endif
    ;
#define QK_ASSERT_MSGF(cond, ...) QK_CHECK_MSGF_(1, cond, #cond, __VA_ARGS__)
#define QK_EXPECT_MSGF(cond, ...) QK_CHECK_MSGF_(0, cond, #cond, __VA_ARGS__)
#define QK_CHECK_MSGF_(fatal, cond, text, ...)                                         \
    do {                                                                               \
        test_assert_prep(test, (text), NULL, test->expected_signum);                   \
        if (!(cond))                                                                   \
            qk_fail_printf(test, __FILE__, __LINE__, (fatal), (text), __VA_ARGS__);    \
        else                                                                           \
            qk_checkpoint_at(test, __FILE__, __LINE__);                                      \
    } while (0)
#define QK_FAILF(...)                                                                  \
    do {                                                                               \
        test_assert_prep(test, NULL, NULL, test->expected_signum);                     \
        qk_fail_printf(test, __FILE__, __LINE__, 1, NULL, __VA_ARGS__);                \
    } while (0)

/* Pointer comparisons, showing both addresses: "p == q: got 0x10, expected
 * 0x20". (NULL and NOT_NULL are above.) */
void qk_check_ptr(t_test *test, const char *file, int line, int fatal, const char *cond, int op,
                  const void *a, const void *b);
#define QK_ASSERT_PTR_EQ(a, b)                                                         \
    qk_check_ptr(test, __FILE__, __LINE__, 1, #a " == " #b, QK_OP_EQ, (a), (b))
#define QK_ASSERT_PTR_NE(a, b)                                                         \
    qk_check_ptr(test, __FILE__, __LINE__, 1, #a " != " #b, QK_OP_NE, (a), (b))
#define QK_EXPECT_PTR_EQ(a, b)                                                         \
    qk_check_ptr(test, __FILE__, __LINE__, 0, #a " == " #b, QK_OP_EQ, (a), (b))
#define QK_EXPECT_PTR_NE(a, b)                                                         \
    qk_check_ptr(test, __FILE__, __LINE__, 0, #a " != " #b, QK_OP_NE, (a), (b))

/* As QK_ASSERT_DOUBLE_ULP, for float and for long double (whatever its
 * format: the distance is counted from the type's own <float.h> limits).
 * A place is a step of the grid of MANT_DIG-bit significands over the
 * type's exponent range, subnormals at the lowest binade's step, infinity
 * one place after the largest finite value; on a binary IEEE format that is
 * one representable value. A long double made of two doubles (IBM
 * double-double, powerpc) has values between its grid's steps (1 + 2^-1074)
 * and gaps in it: there a place is 2^(e - 106) for a value in
 * [2^(e-1), 2^e), the distance is rounded up to whole places, and different
 * values are at least one place apart. So 1 and 1 + 2^-105 are one place
 * apart, not the one of LDBL_EPSILON (2^-1074 there). */
void qk_check_float_ulp(t_test *test, const char *file, int line, int fatal, const char *cond,
                        float a, float b, long long ulps);
void qk_check_ldouble_ulp(t_test *test, const char *file, int line, int fatal, const char *cond,
                          long double a, long double b, long long ulps);
#define QK_ASSERT_FLOAT_ULP(a, b, ulps)                                                \
    qk_check_float_ulp(test, __FILE__, __LINE__, 1, #a " ~ " #b, (a), (b), (ulps))
#define QK_EXPECT_FLOAT_ULP(a, b, ulps)                                                \
    qk_check_float_ulp(test, __FILE__, __LINE__, 0, #a " ~ " #b, (a), (b), (ulps))
#define QK_ASSERT_LDOUBLE_ULP(a, b, ulps)                                              \
    qk_check_ldouble_ulp(test, __FILE__, __LINE__, 1, #a " ~ " #b, (a), (b), (ulps))
#define QK_EXPECT_LDOUBLE_ULP(a, b, ulps)                                              \
    qk_check_ldouble_ulp(test, __FILE__, __LINE__, 0, #a " ~ " #b, (a), (b), (ulps))

/* Arrays of n integers, element by element: a failure names the index of the
 * first difference and both values, "a == b: differ at index 3 of 5: got 7,
 * expected 8". INT_ARRAY reads the elements as signed integers, UINT_ARRAY
 * as unsigned; the element width is the arrays' own (sizeof *(a), 1 to 8
 * bytes), and arrays of different widths fail. */
void qk_check_int_array(t_test *test, const char *file, int line, int fatal, const char *cond,
                        int is_signed, const void *a, size_t a_size, const void *b, size_t b_size,
                        size_t n);
#define QK_CHECK_ARRAY_(fatal, is_signed, a, b, n)                                     \
    qk_check_int_array(test, __FILE__, __LINE__, fatal, #a " == " #b, is_signed, (a),  \
                       sizeof *(a), (b), sizeof *(b), (n))
#define QK_ASSERT_INT_ARRAY_EQ(a, b, n) QK_CHECK_ARRAY_(1, 1, a, b, n)
#define QK_EXPECT_INT_ARRAY_EQ(a, b, n) QK_CHECK_ARRAY_(0, 1, a, b, n)
#define QK_ASSERT_UINT_ARRAY_EQ(a, b, n) QK_CHECK_ARRAY_(1, 0, a, b, n)
#define QK_EXPECT_UINT_ARRAY_EQ(a, b, n) QK_CHECK_ARRAY_(0, 0, a, b, n)

/* Fails the test here, with the place: QK_FAIL_HERE("unreachable"). */
#define QK_FAIL_HERE(message)                                                          \
    do {                                                                               \
        test_assert_prep(test, NULL, (message), test->expected_signum);                \
        test_fail_at(test, __FILE__, __LINE__, 1);                                     \
    } while (0)

/* Ends the test as skipped, neither passed nor failed, with `reason` (copied):
 * the report shows it apart ("s", "# SKIP" in TAP, <skipped> in JUnit). The
 * suite's teardown runs; a failure recorded before stands. */
void test_skip_at(t_test *test, const char *file, int line, const char *reason);
#define QK_SKIP(reason) test_skip_at(test, __FILE__, __LINE__, (reason))

/* From here on the test passes exactly when its process exits with `status`
 * (exit or _exit, before the body's end); returning, another status or a
 * signal fail it. An expected signal set later replaces it, and back. */
void test_expect_exit(t_test *test, int status);
#define QK_EXPECT_EXIT(status) test_expect_exit(test, (status))

/* From here on what the test writes to standard error is captured (it no
 * longer reaches the terminal), and when the test ends the capture must
 * match `pattern`, a POSIX extended regular expression (regcomp with
 * REG_EXTENDED) searched in each of its lines, as grep -E does. With
 * QK_EXPECT_SIGNAL or QK_EXPECT_EXIT it makes a death test that checks the
 * message: QK_EXPECT_SIGNAL(SIGABRT); QK_EXPECT_STDERR("bad size: [0-9]+");
 * The check is made by the runner after the test's end, however it ended; a
 * test that fails has its capture copied to standard error. Not in
 * --debug's in-process run (the test fails there). */
void qk_expect_stderr_at(t_test *test, const char *file, int line, const char *pattern);
#define QK_EXPECT_STDERR(pattern) qk_expect_stderr_at(test, __FILE__, __LINE__, (pattern))

/* What the test reads from standard input from here on: the n bytes at
 * `data`, then end of file (n == (size_t)-1: the C string at `data`).
 * Without it standard input is /dev/null. QK_STDIN(text) gives a C string,
 * QK_STDIN_BYTES(data, n) any bytes. Not in --debug's in-process run. */
void qk_set_stdin_at(t_test *test, const char *file, int line, const char *data, size_t n);
#define QK_STDIN(text) qk_set_stdin_at(test, __FILE__, __LINE__, (text), (size_t)-1)
#define QK_STDIN_BYTES(data, n)                                                        \
    qk_set_stdin_at(test, __FILE__, __LINE__, (const char *)(data), (n))

/* From here on the test passes exactly when it ends by signal `signum`. */
#define QK_EXPECT_SIGNAL(signum)                                                       \
    test_assert_prep(test, "ends by signal " #signum, NULL, (signum))

#ifdef __cplusplus
}
#endif

#if defined(__cplusplus) && defined(__cpp_exceptions) && !defined(QK_NO_EXCEPTION_HANDLER)
#include <cstdio>
#include <exception>

/* Runs a C++ body; an exception that leaves it fails the test with its text. */
inline void qk_run_cxx_body(t_test *test, t_test_fn *body) {
    char text[512];
    try {
        body(test);
        return;
    } catch (const std::exception &e) {
        std::snprintf(text, sizeof text, "uncaught exception: %s", e.what());
    } catch (...) {
        std::snprintf(text, sizeof text, "uncaught exception of a type not derived from std::exception");
    }
    test_assert_prep(test, NULL, text, test->expected_signum);
    test_fail(test);
}
#endif

#endif
