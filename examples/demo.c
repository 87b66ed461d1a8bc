/* SPDX-License-Identifier: MIT
 * The demo: every line is printed twice, first by the C library's printf,
 * then by zq_printf, so the two can be compared at a glance. The number after
 * each line is what the call returned. The last section does the same for
 * snprintf and zq_snprintf into small buffers.
 */
#include "demo.h"
#include <zq/zq_printf.h>

#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>

void show(const char *fmt, ...)
{
    va_list ap;

    va_start(ap, fmt);
    printf("  libc %-18s [", fmt);
    int a = vprintf(fmt, ap);
    printf("] %d\n", a);
    va_end(ap);

    va_start(ap, fmt);
    printf("  zq   %-18s [", "");
    fflush(stdout); /* zq_printf writes straight to descriptor 1 */
    int b = zq_vprintf(fmt, ap);
    printf("] %d\n", b);
    va_end(ap);
}

/* One format into a buffer of `size` bytes, through snprintf, then
 * zq_snprintf: what was stored and the length of the whole output. */
static void show_sized(size_t size, const char *fmt, ...)
{
    char libc[64];
    char zq[64];
    va_list ap;

    va_start(ap, fmt);
    int a = vsnprintf(libc, size, fmt, ap);
    va_end(ap);
    va_start(ap, fmt);
    int b = zq_vsnprintf(zq, size, fmt, ap);
    va_end(ap);
    printf("  libc %-18s size %2zu [%s] %d\n", fmt, size, libc, a);
    printf("  zq   %-18s size %2zu [%s] %d\n", "", size, zq, b);
}

int main(void)
{
    printf("zq demo: each format through the C library's printf, then zq_printf\n\n");

    printf("Text and percent directives\n");
    show("plain text");
    show("100%%");
    show("%5%");
    show("%-5%");
    show("%05%");

    demo_conversions();
    demo_floats();

    printf("\nInto a string: snprintf, then zq_snprintf (cut to the size, NUL included)\n");
    show_sized(64, "%s=%+.3f", "pi", 3.14159265);
    show_sized(8, "%s=%+.3f", "pi", 3.14159265);
    show_sized(8, "%zu items", (size_t)123456789);
    show_sized(1, "%d", 42);

    fflush(stdout);
    return 0;
}
