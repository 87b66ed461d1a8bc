/* SPDX-License-Identifier: MIT
 * Sections of the demo; each prints its formats through show(). */
#ifndef ZQ_DEMO_H
#define ZQ_DEMO_H

void show(const char *fmt, ...);
void demo_conversions(void);
void demo_floats(void);

#endif
