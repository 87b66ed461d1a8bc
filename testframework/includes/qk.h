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

/* Prints the header, runs every suite, prints the footer; 1 when any suite
 * failed, else 0. */
int qk_exec(t_qk *qk);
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
