# SPDX-License-Identifier: MIT
# 64-bit POWER, little-endian; long double is IBM double-double.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(ZQ_CROSS_TRIPLE powerpc64le-linux-gnu)
set(ZQ_CROSS_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
