// SPDX-License-Identifier: MIT
// Direct single-character output, for programs outside a zq_printf call.
#include "zq_conversions.h"
#include "zq_float.h"
#include "zq_printf.h"
#include "zq_steps.h"

#include <cerrno>
#include <unistd.h>

extern "C" void zq_putchar(char c) {
    while (::write(1, &c, 1) < 0 && errno == EINTR) {
    }
}
