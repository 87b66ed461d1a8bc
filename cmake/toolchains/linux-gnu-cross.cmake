# SPDX-License-Identifier: MIT
# Shared part of the Debian cross toolchains: include it after setting
# ZQ_CROSS_TRIPLE (the GNU triplet of the cross compiler packages),
# ZQ_CROSS_QEMU (the qemu-user program that runs the target's binaries) and
# CMAKE_SYSTEM_PROCESSOR.
#
# Compilers: <triple>-gcc and <triple>-g++ (packages g++-<triple>).
# Target libraries: /usr/<triple> (packages libc6-dev-<arch>-cross and
# libstdc++-dev-<arch>-cross, pulled in by the compilers).
# Test programs run through qemu-user with /usr/<triple> as their root for the
# dynamic loader and shared libraries, so ctest and gtest_discover_tests work
# without binfmt_misc.
#
# Extra package roots for the target (a GoogleTest built for it) go in
# ZQ_CROSS_PREFIX; find_package searches them as well as /usr/<triple>.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${ZQ_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ZQ_CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${ZQ_CROSS_TRIPLE})
if(ZQ_CROSS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${ZQ_CROSS_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The target's loader, run from that root, still reads the host's loader cache
# (/etc/ld.so.cache). Where the host has a C library for the same
# architecture (an x86-64 host with its 32-bit glibc, for i686) the cache
# points the loader at that different build of the C library instead of the
# target's own, and a forked child then loops inside it. A library path set
# in the program's environment is searched before the cache, so it keeps
# every program on the target's libraries.
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZQ_CROSS_QEMU} -L /usr/${ZQ_CROSS_TRIPLE}
    -E LD_LIBRARY_PATH=/usr/${ZQ_CROSS_TRIPLE}/lib)

# Seen again by every try_compile project.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZQ_CROSS_PREFIX)
