# SPDX-License-Identifier: MIT
# 32-bit x86; long double is the x87 80-bit format in 12 bytes.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZQ_CROSS_TRIPLE i686-linux-gnu)
set(ZQ_CROSS_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
