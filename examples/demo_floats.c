/* SPDX-License-Identifier: MIT
 * The f conversion: exact digits, rounding, flags and long doubles. */
#include "demo.h"

#include <math.h>
#include <stdio.h>

void demo_floats(void)
{
    printf("\nFloating point: exact decimal values\n");
    show("%f", 42.5);
    show("%-8.3f|", -2.5);
    show("%+010.2f", 3.14159);
    show("%.60f", 0.1);
    /* All three are exact ties; rounding half to even gives 0, 2 and 2. */
    show("%.0f %.0f %.0f", 0.5, 1.5, 2.5);
    printf("  differs on purpose: exact halves round up from precision 1 on\n");
    /* 0.125 is exact in binary, a true tie at two places: half to even gives 0.12, half up 0.13. */
    show("%.2f", 0.125);
    show("%#.0f", 7.0);
    show("%f %f", INFINITY, -0.0);
    show("%Lf", 42.5L);
    show("%.30Lf", 0.1L);
    show("%.25Lf", 1.0L / 3.0L);
}
