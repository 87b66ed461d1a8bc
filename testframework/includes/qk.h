/* SPDX-License-Identifier: MIT
 * qk: libqk's root record and run.
 *
 *     t_qk *qk = qk_create("my program");
 *     qk_add_suite(qk, "parser", parser_suite);
 *     int failed = qk_exec(qk);   // prints the report; 1 when a suite failed
 *     qk_del(qk);
 *
 * The record borrows `name` and `desc` (no copy) and owns its suites.
 *
 * Mocks, functions replaced for one test at a time at link time
 * (QK_MOCK, QK_MOCK_RETURN, QK_MOCK_EXPECT...), come with this header:
 * see qk_mock.h.
 */
#ifndef QK_H
#define QK_H

#include <stddef.h>

#include "qk_lst.h"
#include "suite.h"
#include "test.h"
#include "qk_mock.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The address printed after "Source: " in the report's header. */
#define QK_HOME_PAGE "https://zq.example.org/qk"

typedef struct s_qk {
    const char *name; /* program under test, borrowed */
    const char *desc; /* optional note for the header, borrowed; null at creation */
    t_qk_lst *suites; /* items: t_suite, in run order */
    /* The QK_TEST functions of the program that called qk_create (see
     * below), which qk_main compares with the registered tests. */
    const t_qk_body *const *bodies;
    const t_qk_body *const *bodies_end;
} t_qk;

/* A new root record; null when memory runs out. */
t_qk *qk_create(const char *name);
/* qk_create, as a program calls it, also notes the QK_TEST functions of that
 * program (its section of records), so that qk_main can name a test function
 * the program never registers. (qk_create)(name) is the plain call. */
static inline t_qk *qk_note_bodies_(t_qk *qk, const t_qk_body *const *begin,
                                    const t_qk_body *const *end) {
    if (qk != 0) {
        qk->bodies = begin;
        qk->bodies_end = end;
    }
    return qk;
}
#define qk_create(name) qk_note_bodies_(qk_create(name), qk_bodies_begin_, qk_bodies_end_)
/* Releases the record and its suites (not `name` or `desc`). */
void qk_del(t_qk *qk);
/* suite_create + append: the new suite (owned by qk), or null on failure. */
t_suite *qk_add_suite(t_qk *qk, const char *name, t_suite_fn *fn);

/* qk_add_suite with a registration function that receives `user`. */
t_suite *qk_add_suite_with(t_qk *qk, const char *name, t_suite_user_fn *fn, void *user);
#define QK_ADD_SUITE(qk, fn) qk_add_suite((qk), #fn, (fn))
#define QK_ADD_SUITE_WITH(qk, fn, user) qk_add_suite_with((qk), #fn, (fn), (user))

/* Prints the header, runs every suite, prints the footer; 1 when any suite
 * failed or refused a test (a name it had already), else 0. SIGINT, SIGTERM
 * or SIGHUP during the run stop it: the running tests' processes are killed,
 * the lines and the footer of what finished are printed, and the program
 * exits with 128 + the signal. */
int qk_exec(t_qk *qk);
/* qk_exec behind a command line (run with --help for the list):
 *
 *     int main(int argc, char **argv) { ...; return qk_main(qk, argc, argv); }
 *
 * --list, --list-details (each name with its time limit and enabled or
 * disabled), --filter GLOB (several; "-GLOB" excludes), -j N / --jobs N,
 * --timeout MS, --output-limit N (K, M), --fail-fast, --repeat N,
 * --shuffle[=SEED], --debug (every test in this process), --skip-status N,
 * --json FILE, --tap FILE, --junit FILE, --color=WHEN, --no-color,
 * -v / --verbose (also each test's time), --durations N (the N slowest tests
 * after the report), --help (each option with a value also as
 * --option=VALUE). QK_TIMEOUT_MULTIPLIER scales every time limit;
 * QK_TOTAL_SHARDS and QK_SHARD_INDEX keep one shard; NO_COLOR (set and not
 * empty) means no colour unless --color=always. The result is 0 when every
 * test passed, 1 when one failed, 2 for a usage error (with a message on
 * standard error: also a --filter that selects nothing, or a test its suite
 * refused), 128 + N when signal N stopped the run, the --skip-status when
 * every test was skipped. It does not release `qk`. */
int qk_main(t_qk *qk, int argc, char **argv);
void qk_exec_suites(t_qk *qk);

/* ---- Tests that register themselves -----------------------------------
 *
 *     QK_TEST_CASE(parser, reads_a_number) { QK_ASSERT_INT_EQ(parse("42"), 42); }
 *     QK_TEST_CASE(parser, slow_input, .timeout = 200) { ... }
 *
 * defines a test and registers it, at build time, in the suite `parser`;
 * linked with libqk_main (-lqk_main, CMake zq::qk_main), the program needs
 * no main. QK_ADD_CASES(qk) adds every such test of the program to a root
 * record made by the program's own main: the suites in the order they first
 * appear (files in link order), each file's tests in source order.
 *
 * Options, as designated initializers in this order: .timeout (ms),
 * .signal (the test passes exactly when it ends by it), .disabled (1: listed,
 * never run, reported as skipped; so is a test whose name starts with
 * DISABLED_).
 *
 * QK_TEST_CASE_TABLE(suite, name, table, field) runs the body once per row
 * of the array `table`, as the test "name/<row's field>" (a `const char *`
 * member of the row; a null one gives the row's index); the body reads the
 * row as QK_ROW(type). QK_SUITE_FIXTURE(suite, setup, teardown) gives the
 * suite a fixture run in each test's process (suite_set_fixture);
 * QK_SUITE_ONCE(suite, setup, teardown) functions run in the runner, once
 * (suite_set_once). */
enum { QK_CASE_TEST = 1, QK_CASE_TABLE, QK_CASE_FIXTURE, QK_CASE_ONCE };

typedef struct s_qk_case {
    int kind; /* QK_CASE_* */
    int line;
    const char *file;
    const char *suite;
    const char *name;
    t_test_fn *fn;       /* the body, or the fixture's setup */
    t_test_fn *teardown; /* the fixture's teardown */
    t_suite_once_fn *once_setup;
    t_suite_once_fn *once_teardown;
    const void *table;             /* QK_CASE_TABLE: the first row */
    const char *const *row_name;   /* the name field of the first row */
    size_t row_size;
    size_t rows;
    /* Options. */
    int timeout;
    int signal;
    int disabled;
} t_qk_case;

static const t_qk_case *const qk_case_anchor_ QK_IN_SECTION_("qk_cases") = 0;
extern const t_qk_case *const qk_cases_begin_[] QK_SECTION_BOUND_("__start_qk_cases");
extern const t_qk_case *const qk_cases_end_[] QK_SECTION_BOUND_("__stop_qk_cases");

/* Adds the tests of the records [begin, end) to `qk` (see QK_ADD_CASES): the
 * number of tests added, or -1 with errno ENOMEM when memory ran out, EEXIST
 * when a suite refused a test for a name it has already (the other tests
 * are added all the same, and qk_main refuses to run). */
int qk_add_cases(t_qk *qk, const t_qk_case *const *begin, const t_qk_case *const *end);
#define QK_ADD_CASES(qk) qk_add_cases((qk), qk_cases_begin_, qk_cases_end_)

/* Without its last semicolon: QK_SUITE_FIXTURE(...); takes the caller's.
 * C++ compilers warn about the fields a designated initializer leaves out;
 * here they are meant to be 0. */
#ifdef __cplusplus
#define QK_CASE_QUIET_ _Pragma("GCC diagnostic push")                                  \
    _Pragma("GCC diagnostic ignored \"-Wmissing-field-initializers\"")
#define QK_CASE_LOUD_ _Pragma("GCC diagnostic pop")
#else
#define QK_CASE_QUIET_
#define QK_CASE_LOUD_
#endif
#define QK_CASE_RECORD_(id, ...)                                                       \
    QK_CASE_QUIET_ static const t_qk_case id##_record = {__VA_ARGS__};                 \
    QK_CASE_LOUD_                                                                      \
    static const t_qk_case *const id##_record_at QK_IN_SECTION_("qk_cases") = &id##_record

#if defined(__cplusplus) && defined(__cpp_exceptions) && !defined(QK_NO_EXCEPTION_HANDLER)
#define QK_CASE_BODY_(id)                                                              \
    static void id##_body(t_test *test);                                               \
    static void id(t_test *test) { qk_run_cxx_body(test, id##_body); }                 \
    static void id##_body(t_test *test QK_MAYBE_UNUSED)
#else
#define QK_CASE_BODY_(id) static void id(t_test *test QK_MAYBE_UNUSED)
#endif
#define QK_CASE_DECLARE_(id) static void id(t_test *test);

#define QK_TEST_CASE(...) QK_TEST_CASE_(__VA_ARGS__, )
#define QK_TEST_CASE_(suite_, name_, ...)                                              \
    QK_CASE_DECLARE_(qk_case_##suite_##_##name_)                                       \
    QK_CASE_RECORD_(qk_case_##suite_##_##name_, .kind = QK_CASE_TEST, .line = __LINE__, \
                    .file = __FILE__, .suite = #suite_, .name = #name_,                \
                    .fn = qk_case_##suite_##_##name_, __VA_ARGS__);                    \
    QK_CASE_BODY_(qk_case_##suite_##_##name_)

#define QK_TEST_CASE_TABLE(...) QK_TEST_CASE_TABLE_(__VA_ARGS__, )
#define QK_TEST_CASE_TABLE_(suite_, name_, table_, field_, ...)                        \
    QK_CASE_DECLARE_(qk_case_##suite_##_##name_)                                       \
    QK_CASE_RECORD_(qk_case_##suite_##_##name_, .kind = QK_CASE_TABLE,                 \
                    .line = __LINE__, .file = __FILE__, .suite = #suite_,              \
                    .name = #name_, .fn = qk_case_##suite_##_##name_,                  \
                    .table = (table_), .row_name = &(table_)[0].field_,                \
                    .row_size = sizeof (table_)[0],                                    \
                    .rows = sizeof(table_) / sizeof (table_)[0], __VA_ARGS__);         \
    QK_CASE_BODY_(qk_case_##suite_##_##name_)
/* The row of a QK_TEST_CASE_TABLE test. */
#define QK_ROW(type) ((const type *)test->user)

#define QK_SUITE_FIXTURE(suite_, setup_, teardown_)                                    \
    QK_CASE_RECORD_(qk_fixture_##suite_, .kind = QK_CASE_FIXTURE, .line = __LINE__,    \
                    .file = __FILE__, .suite = #suite_, .name = "", .fn = (setup_),    \
                    .teardown = (teardown_))
#define QK_SUITE_ONCE(suite_, setup_, teardown_)                                       \
    QK_CASE_RECORD_(qk_once_##suite_, .kind = QK_CASE_ONCE, .line = __LINE__,          \
                    .file = __FILE__, .suite = #suite_, .name = "",                    \
                    .once_setup = (setup_), .once_teardown = (teardown_))

void qk_print_header(t_qk *qk);
void qk_print_footer(t_qk *qk);
void qk_print_result(t_qk *qk);

size_t qk_count_tests(t_qk *qk);
size_t qk_count_failed_suites(t_qk *qk);
size_t qk_count_failed_tests(t_qk *qk);
size_t qk_count_skipped_tests(t_qk *qk);

/* 1 when the file at `path` holds no bytes, 0 when it holds some, -1 when it
 * cannot be opened or measured. */
int qk_isemptyfile(const char *path);

#ifdef __cplusplus
}
#endif

#endif
