/* SPDX-License-Identifier: MIT
 * The smallest C program that uses zq: cc -std=c11 hello.c libzqprintf.a */
#include <zq/zq_printf.h>

int main(void)
{
    int n = zq_printf("zq says hello: %d%%\n", 42);
    return n == 19 ? 0 : 1;
}
