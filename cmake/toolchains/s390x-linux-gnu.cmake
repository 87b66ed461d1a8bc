# SPDX-License-Identifier: MIT
# IBM Z, big-endian; long double is IEEE binary128.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(ZQ_CROSS_TRIPLE s390x-linux-gnu)
set(ZQ_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
