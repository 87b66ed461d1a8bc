/* SPDX-License-Identifier: MIT */
#include "zq_version.h"

// Kept out of the header so the macro expands when this source is compiled.
const char *zq_version(void) { return ZQ_VERSION_STRING; }
