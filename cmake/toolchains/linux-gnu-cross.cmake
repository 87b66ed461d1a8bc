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

set(CMAKE_CROSSCOMPILING_EMULATOR ${ZQ_CROSS_QEMU} -L /usr/${ZQ_CROSS_TRIPLE})

# Seen again by every try_compile project.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZQ_CROSS_PREFIX)
