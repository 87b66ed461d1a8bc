/*
 * qk: libqk's root record and run.
 *
 *     t_qk *qk = qk_create("my program");
 *     qk_add_suite(qk, "parser", parser_suite);
 *     int failed = qk_exec(qk);   // prints the report; 1 when a suite failed
 *     qk_del(qk);
 *
 * The record borrows `name` and `desc` (no copy) and owns its suites.
 */
#ifndef QK_H
#define QK_H

#include <stddef.h>

#include "qk_lst.h"
#include "suite.h"
#include "test.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The address printed after "Source: " in the report's header. */
#define QK_HOME_PAGE "https://zq.example.org/qk"

typedef struct s_qk {
    const char *name; /* program under test, borrowed */
    const char *desc; /* optional note for the header, borrowed; null at creation */
    t_qk_lst *suites; /* items: t_suite, in run order */
} t_qk;

/* A new root record; null when memory runs out. */
t_qk *qk_create(const char *name);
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
 * --list, --filter GLOB (several; "-GLOB" excludes), -j N, --timeout MS,
 * --tap FILE, --junit FILE, --color=WHEN, --no-color, -v, --help (each
 * option with a value also as --option=VALUE). QK_TIMEOUT_MULTIPLIER scales
 * every time limit; NO_COLOR (set and not empty) means no colour unless
 * --color=always. The result is 0 when every test passed, 1 when one failed,
 * 2 for a usage error (with a message on standard error: also a --filter
 * that selects nothing, or a test its suite refused), 128 + N when signal N
 * stopped the run. It does not release `qk`. */
int qk_main(t_qk *qk, int argc, char **argv);
void qk_exec_suites(t_qk *qk);
void qk_print_header(t_qk *qk);
void qk_print_footer(t_qk *qk);
void qk_print_result(t_qk *qk);

size_t qk_count_tests(t_qk *qk);
size_t qk_count_failed_suites(t_qk *qk);
size_t qk_count_failed_tests(t_qk *qk);

/* 1 when the file at `path` holds no bytes, 0 when it holds some, -1 when it
 * cannot be opened or measured. */
int qk_isemptyfile(const char *path);

#ifdef __cplusplus
}
#endif

#endif
