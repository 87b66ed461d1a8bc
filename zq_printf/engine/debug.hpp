// SPDX-License-Identifier: MIT
// Checks on the engine's own invariants (buffer bounds, limb counts). They
// are compiled into debug, sanitizer and fuzz builds, where a broken bound
// stops the program at once (abort is async-signal-safe); an optimised
// build compiles them away.
#pragma once

#include <cstdlib>

#if !defined(NDEBUG) || defined(ZQ_DEBUG_CHECKS)
#define ZQ_DEBUG_ASSERT(cond)                                                                      \
    do {                                                                                           \
        if (!(cond)) std::abort();                                                                 \
    } while (0)
#else
#define ZQ_DEBUG_ASSERT(cond)                                                                      \
    do {                                                                                           \
    } while (0)
#endif
