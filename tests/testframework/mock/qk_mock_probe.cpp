// SPDX-License-Identifier: MIT
// The mock probe as C++: the same tests, through the C++ side of qk_mock.h.
#include "qk_mock_probe.c"
