/* SPDX-License-Identifier: MIT
 * Developer driver: prints one value with the C library's printf and with
 * zq_printf, one after the other.
 *
 *   driver_compare [value [format]]     e.g. driver_compare 0.1 '%.60f'
 *
 * The format takes one double; without arguments the driver shows 0.1 at
 * %.60f. A value ending in "L" is read and printed as a long double, with an
 * "L" put before the format's conversion letter.
 */
#include <zq/zq_printf.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char **argv)
{
    const char *value = argc > 1 ? argv[1] : "0.1";
    const char *format = argc > 2 ? argv[2] : "%.60f";
    size_t len = strlen(value);
    size_t flen = strlen(format);
    if (flen == 0 || flen > 200) {
        fprintf(stderr, "driver_compare: a format of 1 to 200 characters, please\n");
        return 2;
    }
    char line[256];
    int is_long = len > 0 && value[len - 1] == 'L';
    if (is_long) /* "%.30f" becomes "%.30Lf" */
        snprintf(line, sizeof line, "%.*sL%s\n", (int)(flen - 1), format, format + flen - 1);
    else
        snprintf(line, sizeof line, "%s\n", format);

    int a, b;
    printf("printf    ");
    if (is_long)
        a = printf(line, strtold(value, NULL));
    else
        a = printf(line, strtod(value, NULL));
    fflush(stdout);
    zq_printf("zq_printf ");
    if (is_long)
        b = zq_printf(line, strtold(value, NULL));
    else
        b = zq_printf(line, strtod(value, NULL));
    printf("returned  %d and %d\n", a, b);
    return 0;
}
