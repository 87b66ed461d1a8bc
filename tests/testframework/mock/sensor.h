/* SPDX-License-Identifier: MIT */
#ifndef SENSOR_H
#define SENSOR_H

#ifdef __cplusplus
extern "C" {
#endif

/* channel * 10, or channel * 1000 in "m" units. */
int read_sensor(int channel, const char *unit);
void log_event(int code);
long ticks(void);

/* The mean of two readings of `channel` in `unit`, logging `code` once. */
int average_of_two(int channel, const char *unit, int code);
/* ticks() twice, the difference. */
long elapsed(void);

#ifdef __cplusplus
}
#endif

#endif
