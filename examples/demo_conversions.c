/* SPDX-License-Identifier: MIT
 * The integer, character and string conversions, each format printed by the
 * C library and then by zq_printf. The last lines of each group show where
 * the two differ on purpose (see the README's table of differences).
 */
#include "demo.h"

#include <limits.h>
#include <stdio.h>
#include <stddef.h>

void demo_conversions(void)
{
    const char *none = NULL;

    printf("\nd and i: signed decimal\n");
    show("%d", 42);
    show("%5d|%-5d|%05d", -42, -42, -42);
    show("%+d % d %+.3d", 7, 7, 7);
    show("%.0d|%5.0d|%.d", 0, 0, 0);
    show("%08.3d", 42);
    show("%lld", LLONG_MIN);
    show("%hd %hhd", 32768, 200);
    show("%*d|%-*d", 6, 1, -6, 2);

    printf("\nu: unsigned decimal\n");
    show("%u", 4294967295u);
    show("%llu", ULLONG_MAX);
    show("%.3u|%05u|%-5u|", 7u, 42u, 42u);
    show("%hu %hhu", 65537, 257);

    printf("\no: octal\n");
    show("%o %#o %#o", 8u, 8u, 0u);
    show("%#.0o|%.0o|%#.4o", 0u, 0u, 8u);
    show("%#06o|%#-6o|", 8u, 8u);

    printf("\nx and X: hexadecimal\n");
    show("%x %X %#x %#X", 255u, 255u, 255u, 255u);
    show("%#x|%#.0x|%08x", 0u, 0u, 0u);
    show("%#010x|%#10x|%#-10x|", 255u, 255u, 255u);
    show("%lx", ULONG_MAX);

    printf("\np: pointers\n");
    show("%p", (void *)0x7ffe1234);
    show("%.8p|%-14p|%018p", (void *)0xbeef, (void *)0xbeef, (void *)0xbeef);
    printf("  differs on purpose: null pointer\n");
    show("%p|%.0p", (void *)0, (void *)0);

    printf("\nc: characters\n");
    show("%c%c%c", 'z', 'q', '!');
    show("%3c|%-3c|", 'A', 'A');
    show("[%c] (a NUL byte, counted)", 0);
    printf("  differs on purpose: zero flag with c\n");
    show("%03c", 'A');

    printf("\ns: strings\n");
    show("%s", "hello");
    show("%8s|%-8s|", "hello", "hello");
    show("%.3s|%8.3s|%-8.3s|", "hello", "hello", "hello");
    show("%s|%10s", none, none);
    printf("  differs on purpose: null pointer cut below 6\n");
    show("%.3s", none);
    printf("  differs on purpose: zero flag with s\n");
    show("%07s", "hello");
}
