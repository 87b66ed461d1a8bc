# SPDX-License-Identifier: MIT
# musl on x86-64 (Debian: musl-tools and musl-dev), for Alpine-like and static
# builds:
#   cmake -S . -B build/musl --toolchain cmake/toolchains/x86_64-linux-musl.cmake
#
# C is compiled and everything is linked by musl-gcc, the wrapper that puts
# musl's headers, start files and C library in place of glibc's. The C++
# sources are compiled by the host's g++ against musl's headers (its C++
# headers are header-only for what the libraries use; musl/cxx_shim.h gives
# them the two glibc names they ask for) and linked by musl-gcc too: the
# libraries need no C++ runtime, so no glibc-built libstdc++ comes near the
# link. Programs that need the C++ runtime (GoogleTest, the C++ examples) do
# not build here: configure with -DZQ_BUILD_TESTS=OFF -DZQ_BUILD_EXAMPLES=OFF,
# or build the libraries through tests/musl.
#
# Programs run on the build machine: linked statically, or dynamically
# against /lib/ld-musl-x86_64.so.1 (Debian's musl package).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

find_program(ZQ_MUSL_GCC NAMES x86_64-linux-musl-gcc musl-gcc REQUIRED)
find_program(ZQ_MUSL_GXX NAMES g++ REQUIRED)
set(ZQ_MUSL_SPECS /usr/lib/x86_64-linux-musl/musl-gcc.specs)
if(NOT EXISTS ${ZQ_MUSL_SPECS})
  message(FATAL_ERROR "no ${ZQ_MUSL_SPECS}: install Debian's musl-tools and musl-dev")
endif()
set(CMAKE_C_COMPILER ${ZQ_MUSL_GCC})
set(CMAKE_CXX_COMPILER ${ZQ_MUSL_GXX})

# g++'s own C++ headers, then musl's C headers (the specs file puts those in
# place of glibc's).
execute_process(COMMAND ${ZQ_MUSL_GXX} -dumpversion OUTPUT_VARIABLE ZQ_MUSL_GXX_VERSION
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${ZQ_MUSL_GXX} -dumpmachine OUTPUT_VARIABLE ZQ_MUSL_GXX_MACHINE
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(CMAKE_CXX_FLAGS_INIT "-specs=${ZQ_MUSL_SPECS} \
-include ${CMAKE_CURRENT_LIST_DIR}/musl/cxx_shim.h \
-isystem /usr/include/c++/${ZQ_MUSL_GXX_VERSION} \
-isystem /usr/include/${ZQ_MUSL_GXX_MACHINE}/c++/${ZQ_MUSL_GXX_VERSION}")

# Every link through musl-gcc, with no C++ runtime.
set(CMAKE_CXX_LINK_EXECUTABLE
  "<CMAKE_C_COMPILER> <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
set(CMAKE_CXX_CREATE_SHARED_LIBRARY
  "<CMAKE_C_COMPILER> -shared <LINK_FLAGS> <SONAME_FLAG><TARGET_SONAME> -o <TARGET> <OBJECTS> <LINK_LIBRARIES>")
set(CMAKE_CXX_IMPLICIT_LINK_LIBRARIES "")
# CMake's check of the C++ compiler would link a program the plain way.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_FIND_ROOT_PATH /usr/lib/x86_64-linux-musl)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
