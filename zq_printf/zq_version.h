/* SPDX-License-Identifier: MIT
 * zq_version: the version of the zq headers, and of the library a program
 * runs with.
 *
 * The macros name the headers a program was compiled with; zq_version()
 * names the library it runs with. They differ when a program built against
 * one release runs with the shared library of another:
 *
 *     if (strcmp(zq_version(), ZQ_VERSION_STRING) != 0) ...
 */
#ifndef ZQ_VERSION_H
#define ZQ_VERSION_H

/* The one place the version is written: CMakeLists.txt reads project(VERSION)
 * from these lines (a test checks that the string agrees). */
#define ZQ_VERSION_MAJOR 0
#define ZQ_VERSION_MINOR 1
#define ZQ_VERSION_PATCH 0
#define ZQ_VERSION_STRING "0.1.0"
/* One number that grows with every release: 10000 * major + 100 * minor + patch. */
#define ZQ_VERSION_NUMBER (10000 * ZQ_VERSION_MAJOR + 100 * ZQ_VERSION_MINOR + ZQ_VERSION_PATCH)

#ifdef __cplusplus
extern "C" {
#endif

/* The library's version as "MAJOR.MINOR.PATCH": static text, never freed. */
const char *zq_version(void);

#ifdef __cplusplus
}
#endif

#endif
