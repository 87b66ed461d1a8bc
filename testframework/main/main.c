/* SPDX-License-Identifier: MIT
 * libqk_main: the `main` of a test program made of QK_TEST_CASE tests.
 *
 *     cc tests.c -lqk_main -lqk          (or CMake: zq::qk_main)
 *
 * Every test the program declared with QK_TEST_CASE runs through qk_main,
 * so the command line is qk_main's (--help). Two tests of a suite with one
 * name are a registration error: qk_main names them and runs nothing
 * (status 2).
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

int main(int argc, char **argv)
{
    const char *program = program_name(argc, argv);
    t_qk *qk = qk_create(program);
    if (qk == NULL) {
        fprintf(stderr, "%s: out of memory\n", program);
        return 1;
    }
    if (QK_ADD_CASES(qk) < 0 && errno != EEXIST) {
        fprintf(stderr, "%s: cannot register the tests: %s\n", program, strerror(errno));
        qk_del(qk);
        return 1;
    }
    int status = qk_main(qk, argc, argv);
    qk_del(qk);
    return status;
}
