/* SPDX-License-Identifier: MIT
 * The version macros, zq_version() and project(VERSION) name one version. */
#include <stdio.h>
#include <string.h>

#include "zq_printf.h"

int main(void)
{
    char composed[64];
    /* Numbers 1, 2 and 3 give "1.2.3". */
    snprintf(composed, sizeof composed, "%d.%d.%d", ZQ_VERSION_MAJOR, ZQ_VERSION_MINOR,
             ZQ_VERSION_PATCH);
    const char *checks[][2] = {
        {"ZQ_VERSION_STRING", ZQ_VERSION_STRING},
        {"the three numbers", composed},
        {"zq_version()", zq_version()},
    };
    int bad = 0;
    for (size_t i = 0; i < sizeof checks / sizeof checks[0]; i++) {
        if (strcmp(checks[i][1], ZQ_PROJECT_VERSION) != 0) {
            fprintf(stderr, "FAIL: %s is %s, the project's version %s\n", checks[i][0],
                    checks[i][1], ZQ_PROJECT_VERSION);
            /* Recorded rather than returned, so one run reports every mismatch. */
            bad = 1;
        }
    }
    /* Minor and patch get two decimal digits each: 1.2.3 becomes 10203. Both must stay below 100,
       or versions collide: 1.100.0 and 2.0.0 would both be 20000. */
    if (ZQ_VERSION_NUMBER != 10000 * ZQ_VERSION_MAJOR + 100 * ZQ_VERSION_MINOR + ZQ_VERSION_PATCH) {
        fprintf(stderr, "FAIL: ZQ_VERSION_NUMBER is %d\n", ZQ_VERSION_NUMBER);
        bad = 1;
    }
    if (!bad)
        printf("version %s\n", zq_version());
    return bad;
}
