/* SPDX-License-Identifier: MIT
 * The code under test: it calls the functions of sensor.c. */
#include "sensor.h"

int average_of_two(int channel, const char *unit, int code) {
    int a = read_sensor(channel, unit);
    int b = read_sensor(channel, unit);
    log_event(code);
    return (a + b) / 2;
}

long elapsed(void) {
    long start = ticks();
    return ticks() - start;
}
