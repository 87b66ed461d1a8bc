/*
 * libqk_main: the `main` of a test program made of QK_TEST_CASE tests.
 *
 *     cc tests.c -lqk_main -lqk          (or CMake: zq::qk_main)
 *
 * Every test the program declared with QK_TEST_CASE runs through qk_main,
 * so the command line is qk_main's (--help). Two tests of a suite with one
 * name are a usage error (status 2), named on standard error.
 */
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "qk.h"

/* The program's name for the report's header: argv[0] without its folders. */
static const char *program_name(int argc, char **argv)
{
    if (argc < 1 || argv[0] == NULL || argv[0][0] == '\0')
        return "tests";
    const char *slash = strrchr(argv[0], '/');
    return slash != NULL && slash[1] != '\0' ? slash + 1 : argv[0];
}

/* Names each test that has a namesake earlier in its suite. */
static void name_duplicates(const t_qk *qk, const char *program)
{
    for (t_qk_lst_elem *s = qk->suites->elems; s != NULL; s = s->next) {
        const t_suite *suite = s->data;
        for (t_qk_lst_elem *t = suite->tests->elems; t != NULL; t = t->next) {
            const t_test *test = t->data;
            for (t_qk_lst_elem *u = suite->tests->elems; u != t; u = u->next) {
                if (strcmp(((const t_test *)u->data)->name, test->name) == 0) {
                    fprintf(stderr, "%s: two tests are named %s.%s\n", program, suite->name,
                            test->name);
                    break;
                }
            }
        }
    }
}

int main(int argc, char **argv)
{
    const char *program = program_name(argc, argv);
    t_qk *qk = qk_create(program);
    if (qk == NULL) {
        fprintf(stderr, "%s: out of memory\n", program);
        return 1;
    }
    if (QK_ADD_CASES(qk) < 0) {
        int error = errno;
        if (error == EEXIST)
            name_duplicates(qk, program);
        else
            fprintf(stderr, "%s: cannot register the tests: %s\n", program, strerror(error));
        qk_del(qk);
        return error == EEXIST ? 2 : 1;
    }
    int status = qk_main(qk, argc, argv);
    qk_del(qk);
    return status;
}
