/* SPDX-License-Identifier: MIT
 * A program that defines every function of libzqprintf under the same name
 * (interpose_stubs.c, generated from the archive: rem_flag, check_zero,
 * power_of_two, my_number, zq_vprintf, zq_strlen, the zq:: internals...),
 * each a stub that reports itself and ends the program. Linked against the
 * shared library, the library must still call its own code: the output of
 * every line is checked, and a stub reached ends the run with status 3.
 * With an argument, only the calls of that function run (zq_printf,
 * zq_strcat, zq_strequ, zq_memalloc, zq_lstdel, zq_strjoin, zq_version), so
 * that the control shows each of them reaching a stub.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "zq_printf.h"

/* The output of zq_printf(format, value) with fd 1 sent to a file. */
#define CAPTURE(buf, ...)                                                      \
    do {                                                                       \
        int saved = dup(1);                                                    \
        FILE *f = tmpfile();                                                   \
        if (saved < 0 || f == NULL || dup2(fileno(f), 1) < 0)                  \
            return fail("cannot redirect standard output");                    \
        int n = zq_printf(__VA_ARGS__);                                        \
        dup2(saved, 1);                                                        \
        close(saved);                                                          \
        rewind(f);                                                             \
        size_t got = fread(buf, 1, sizeof buf - 1, f);                         \
        buf[got] = '\0';                                                       \
        fclose(f);                                                             \
        if (n != (int)got)                                                     \
            return fail("result differs from the bytes written");              \
    } while (0)

static int fail(const char *what)
{
    fprintf(stderr, "FAIL: %s\n", what);
    return 1;
}

static int expect(const char *what, const char *got, const char *want)
{
    if (strcmp(got, want) == 0)
        return 0;
    fprintf(stderr, "FAIL: %s: got \"%s\", want \"%s\"\n", what, got, want);
    return 1;
}

static int deleted;

static void delete_content(void *content, size_t size)
{
    (void)size;
    free(content);
    ++deleted;
}

int main(int argc, char **argv)
{
    const char *only = argc > 1 ? argv[1] : NULL;
    char out[256];
    int bad = 0;

    if (only == NULL || strcmp(only, "zq_printf") == 0) {
        CAPTURE(out, "%+5d", 42);
        bad |= expect("%+5d of 42", out, "  +42");
        CAPTURE(out, "%-6s|%05.1Lf|%#x|%c%%", "ab", 2.25L, 255u, 'A');
        bad |= expect("mixed line", out, "ab    |002.3|0xff|A%");
        CAPTURE(out, "%.60f", 0.1);
        bad |= expect("%.60f of 0.1", out,
                      "0.100000000000000005551115123125782702118158340454101562500000");
        CAPTURE(out, "%p|%.3s|%hd", (void *)0, (char *)0, (short)-7);
        bad |= expect("null pointers and h", out, "0x0|(nu|-7");
    }

    /* Exported functions that call other exported functions of other units
     * (zq_strcpy and zq_strlen, zq_strcmp, zq_bzero, zq_lstdelone): only
     * these callers are left unstubbed, so a call through the program's
     * names ends the run. */
    if (only == NULL || strcmp(only, "zq_strcat") == 0) {
        char room[16] = "zq";
        bad |= expect("zq_strcat", zq_strcat(room, "printf"), "zqprintf");
    }
    if (only == NULL || strcmp(only, "zq_strequ") == 0)
        bad |= expect("zq_strequ", zq_strequ("zq", "zq") ? "equal" : "differ", "equal");
    if (only == NULL || strcmp(only, "zq_memalloc") == 0) {
        unsigned char *block = zq_memalloc(8);
        bad |= expect("zq_memalloc",
                      block && block[0] == 0 && block[7] == 0 ? "zeroed" : "not zeroed", "zeroed");
        free(block);
    }
    if (only == NULL || strcmp(only, "zq_lstdel") == 0) {
        t_zq_node *list = malloc(sizeof *list);
        if (list == NULL)
            return fail("no memory for a list");
        list->content = malloc(4);
        list->content_size = 4;
        list->next = NULL;
        deleted = 0;
        zq_lstdel(&list, delete_content);
        bad |= expect("zq_lstdel", list == NULL && deleted == 1 ? "deleted" : "kept", "deleted");
    }
    if (only == NULL || strcmp(only, "zq_strjoin") == 0) {
        char *joined = zq_strjoin("zq", "lib");
        bad |= expect("zq_strjoin", joined ? joined : "(null)", "zqlib");
        free(joined);
    }
    if (only == NULL || strcmp(only, "zq_version") == 0)
        bad |= expect("zq_version", zq_version(), ZQ_VERSION_STRING);

    if (!bad)
        puts("the shared library calls its own code");
    return bad;
}
