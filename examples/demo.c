/*
 * The demo: every line is printed twice, first by the C library's printf,
 * then by zq_printf, so the two can be compared at a glance. The number after
 * each line is what the call returned.
 */
#include "demo.h"
#include "zq_printf.h"

#include <stdarg.h>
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

    fflush(stdout);
    return 0;
}
