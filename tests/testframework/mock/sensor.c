/* SPDX-License-Identifier: MIT
 * The functions the mock probes replace: defined here, called from
 * sensor_user.c, so that the linker's --wrap sees the calls. */
#include "sensor.h"

int read_sensor(int channel, const char *unit) {
    return unit != 0 && unit[0] == 'm' ? channel * 1000 : channel * 10;
}

static int events;

void log_event(int code) {
    events += code;
}

long ticks(void) {
    return 1000000;
}
