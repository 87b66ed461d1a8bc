# SPDX-License-Identifier: MIT
# 32-bit Arm, hard float; long double is the 64-bit double.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(ZQ_CROSS_TRIPLE arm-linux-gnueabihf)
set(ZQ_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
