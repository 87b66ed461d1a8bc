/* SPDX-License-Identifier: MIT
 * The real hardware, which a test would rather not touch. */
#include "heating.h"

#include <stdio.h>

int read_temperature(int sensor) {
    (void)sensor;
    return 215;
}

void set_heater(int on) {
    printf("heater %s\n", on ? "on" : "off");
}
