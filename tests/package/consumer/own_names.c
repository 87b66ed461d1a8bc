/* SPDX-License-Identifier: MIT
 * A user's program with its own t_data and its own test.h: <zq/printf.h>
 * declares the printf family alone, and zq's include folders hold no bare
 * test.h, so both stay the program's. */
#include <string.h>

#include <zq/printf.h>

/* from own/, searched after every folder zq's flags add (-idirafter) */
#include "test.h"

typedef struct s_data {
    int mine;
} t_data;

int main(void)
{
    t_data d = {OWN_TEST_H};
    char buf[32];
    if (zq_snprintf(buf, sizeof buf, "[%05.1f|%d]", 2.5, d.mine) != 9)
        return 1;
    return strcmp(buf, "[002.5|7]") == 0 ? 0 : 1;
}
