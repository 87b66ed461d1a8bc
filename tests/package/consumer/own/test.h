/* SPDX-License-Identifier: MIT
 * The consumer's own test.h, found before any of zq's. */
#define OWN_TEST_H 7
