/* SPDX-License-Identifier: MIT
 * suite: a named group of libqk tests.
 *
 * A suite owns a copy of its name and its list of tests (items are t_test,
 * released with test_del). Its registration function `fn` is called when the
 * suite runs and adds the tests, for example with suite_register.
 */
#ifndef QK_SUITE_H
#define QK_SUITE_H

#include <stddef.h>

#include "qk_lst.h"
#include "test.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct s_suite t_suite;
typedef void t_suite_fn(t_suite *suite);
/* A registration function that receives the caller's pointer. */
typedef void t_suite_user_fn(t_suite *suite, void *user);
/* A suite's set-up or tear-down run once, in the runner (suite_set_once):
 * 0 when it went well. */
typedef int t_suite_once_fn(t_suite *suite);

struct s_suite {
    char *name;          /* owned copy */
    t_suite_fn *fn;      /* registration function */
    t_qk_lst *tests;     /* items: t_test */
    int x_success_count; /* unused, 0 */
    int x_warning_count; /* unused, 0 */
    int registered;      /* 1 once `fn` has run: a suite registers its tests once */
    t_suite_user_fn *user_fn; /* registration with a pointer, instead of `fn` */
    void *user;          /* handed to user_fn; also every test's default `user` */
    t_test_fn *setup;    /* fixture: run in each test's process before the body */
    t_test_fn *teardown; /* after the body, also after a failed assertion */
    int registration_errors; /* tests refused for a name the suite has already */
    t_suite_once_fn *once_setup;    /* in the runner, before the suite's first test */
    t_suite_once_fn *once_teardown; /* in the runner, after its last test */
};

/* A new suite with a copy of `name` (null: ""); null when memory runs out. */
t_suite *suite_create(const char *name, t_suite_fn *fn);
/* Releases the suite, its name and its tests. */
void suite_del(t_suite *suite);

/* Appends `test` to the suite, which then owns it: 0. When memory runs out,
 * an argument is null or the suite has a test of that name already, the test
 * is released and the result is -1; a name taken twice is also said on
 * standard error and counted in registration_errors, which fails the run
 * (qk_main: exit status 2 before any test runs). */
int suite_add_test(t_suite *suite, t_test *test);
/* test_create + suite_add_test: the new test (owned by the suite) so that the
 * caller can set its timeout or debug, or null on failure. */
t_test *suite_register(t_suite *suite, const char *name, t_test_fn *fn);

/* A suite whose registration function receives `user`. */
t_suite *suite_create_with(const char *name, t_suite_user_fn *fn, void *user);
/* Sets the suite's fixture: `setup` runs in each test's process before the
 * body, `teardown` after it, also when an assertion failed (not when the
 * test crashed). A failed assertion in setup fails the test; the teardown
 * then runs only if setup completed. Either may be null. */
void suite_set_fixture(t_suite *suite, t_test_fn *setup, t_test_fn *teardown);
/* Sets what the suite does once, in the runner's own process: `setup`
 * before the suite's first test starts (so each test's process, a fork of
 * the runner, inherits what it set up: the program's variables, a file, a
 * server it started), `teardown` after the suite's last test ended. A setup
 * that returns nonzero fails every test of the suite, which then do not
 * run; the teardown runs when the setup succeeded. With -j the set-ups of
 * every suite run before the first test starts. Either may be null. */
void suite_set_once(t_suite *suite, t_suite_once_fn *setup, t_suite_once_fn *teardown);
/* suite_register with a pointer the body reads as test->user. */
t_test *suite_register_with(t_suite *suite, const char *name, t_test_fn *fn, void *user);
/* Calls the registration function unless it ran already. */
void suite_register_tests(t_suite *suite);

/* Registration that names a test once: the function's name is the test's. */
#define QK_REGISTER(suite, fn) suite_register((suite), #fn, (fn))
#define QK_REGISTER_WITH(suite, fn, user) suite_register_with((suite), #fn, (fn), (user))

/* Registers the tests of the suite held by `elem` (the first time only, so a
 * second run runs the same tests), runs them and prints the suite's line. */
void suite_exec(t_qk_lst_elem *elem);

size_t suite_count_tests(t_suite *suite);
size_t suite_count_failed_tests(t_suite *suite);
/* Tests that skipped themselves (QK_SKIP) or are disabled: neither passed
 * nor failed. */
size_t suite_count_skipped_tests(t_suite *suite);
/* 1 when the suite has a failed test, else 0. */
int suite_filter_failed(t_suite *suite);

#ifdef __cplusplus
}
#endif

#endif
