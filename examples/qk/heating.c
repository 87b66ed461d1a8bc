/* SPDX-License-Identifier: MIT
 * The code under test: it calls the hardware of hardware.c. */
#include "heating.h"

int heating_step(int sensor, int target) {
    int now = read_temperature(sensor);
    if (now < target) {
        set_heater(1);
        return 1;
    }
    if (now >= target + 10) set_heater(0);
    return 0;
}
