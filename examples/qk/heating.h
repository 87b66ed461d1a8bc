/* SPDX-License-Identifier: MIT
 * A heating controller and the hardware it drives (qk_mock.c's example). */
#ifndef HEATING_H
#define HEATING_H

/* The hardware: hardware.c, which a test replaces with mocks. */
int read_temperature(int sensor); /* tenths of a degree */
void set_heater(int on);

/* The code under test (heating.c): one step of the controller. It reads
 * `sensor`, switches the heater on below `target` and off from `target`
 * plus one degree up, and returns whether it heats. */
int heating_step(int sensor, int target);

#endif
