/* SPDX-License-Identifier: MIT
 * Force-included into every C++ unit built against musl's headers with the
 * host's g++ (cmake/toolchains/x86_64-linux-musl.cmake). The host's libstdc++
 * headers were configured for glibc and ask for two of its names, which musl
 * does not define; the libraries use only header-only parts of the C++
 * library, so these two are all its headers need. */
#ifndef ZQ_MUSL_CXX_SHIM_H
#define ZQ_MUSL_CXX_SHIM_H

/* bits/os_defines.h tests the glibc version: musl is no glibc. */
#ifndef __GLIBC_PREREQ
#define __GLIBC_PREREQ(major, minor) 0
#endif

/* bits/c++locale.h names the locale handle by glibc's internal name. */
#ifdef __cplusplus
#include <locale.h>
typedef locale_t __locale_t;
#endif

#endif
