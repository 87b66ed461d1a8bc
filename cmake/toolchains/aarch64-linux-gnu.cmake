# SPDX-License-Identifier: MIT
# 64-bit Arm, little-endian; long double is IEEE binary128.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ZQ_CROSS_TRIPLE aarch64-linux-gnu)
set(ZQ_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
