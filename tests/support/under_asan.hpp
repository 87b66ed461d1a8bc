// SPDX-License-Identifier: MIT
// Defines ZQ_UNDER_ASAN in the AddressSanitizer build, with GCC
// (__SANITIZE_ADDRESS__) and with Clang (__has_feature).
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define ZQ_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZQ_UNDER_ASAN 1
#endif
#endif
