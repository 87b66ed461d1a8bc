/* SPDX-License-Identifier: MIT
 * Developer driver: the decomposition of fixed values into the engine's
 * record: sign, effective order, the last set significand bit, the first
 * significand bits, and the exact text the record ends with.
 */
#include <zq/zq_float.h>
#include <zq/zq_printf.h>

#include <math.h>
#include <stdlib.h>

static void decompose(const char *name, double value)
{
    f_floats *record = calloc(1, sizeof *record);
    if (record == NULL)
        return;
    record->accuracy = -1; /* the exact text, not rounded */
    char *text = write_number(value, &record);
    char bits[17];
    for (int k = 0; k < 16; k++)
        bits[k] = (char)('0' + record->mantissa[k]);
    bits[16] = '\0';
    int last = zq_count_mantissa(&record);
    zq_printf("%-10s sign %d  last set bit %2d  mantissa %s...  text %s\n", name, record->sign,
              last, bits, text != NULL ? text : "(null)");
    free(text);
    free(record);
}

int main(void)
{
    decompose("1.0", 1.0);
    decompose("0.5", 0.5);
    decompose("-2.5", -2.5);
    decompose("0.1", 0.1);
    decompose("2^-1074", 0x1p-1074);
    decompose("-0.0", -0.0);
    decompose("-inf", -INFINITY);
    zq_printf("power_of_two(14) = %d\n", power_of_two(14));
    return 0;
}
