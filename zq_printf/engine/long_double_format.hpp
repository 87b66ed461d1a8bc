// SPDX-License-Identifier: MIT
// Which format long double has on this platform, from <float.h> and the byte
// order, chosen at compile time. Every format glibc uses on Linux has a
// decoder (float_value.cpp):
//
//   ZQ_LD_X87            x87 80-bit extended, 64-bit significand with an
//                        explicit integer bit (x86-64, i686; 12 or 16 bytes
//                        of storage, the value in the first ten)
//   ZQ_LD_BINARY128      IEEE binary128, 113-bit significand (aarch64,
//                        riscv64, s390x; either byte order)
//   ZQ_LD_DOUBLE_DOUBLE  IBM double-double: the exact sum of two doubles,
//                        the larger first in memory (powerpc64le)
//   ZQ_LD_DOUBLE         the same format as double (armhf)
//
// Any other format stops the build with a message naming its LDBL_MANT_DIG:
// printing it through a wrong decoder would give plausible wrong digits.
// ZQ_LDBL_MANT_DIG overrides LDBL_MANT_DIG, for the test of that message.
#pragma once

#include <cfloat>

#ifndef ZQ_LDBL_MANT_DIG
#define ZQ_LDBL_MANT_DIG LDBL_MANT_DIG
#endif

#define ZQ_LD_X87 1
#define ZQ_LD_BINARY128 2
#define ZQ_LD_DOUBLE_DOUBLE 3
#define ZQ_LD_DOUBLE 4

#if !defined(__BYTE_ORDER__) ||                                                                    \
    (__BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__ && __BYTE_ORDER__ != __ORDER_BIG_ENDIAN__)
#error "unknown byte order: the float decoders read little- or big-endian words"
#endif

#if ZQ_LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && (defined(__x86_64__) || defined(__i386__))
#define ZQ_LD_FORMAT ZQ_LD_X87
#elif ZQ_LDBL_MANT_DIG == 113 && LDBL_MAX_EXP == 16384
#define ZQ_LD_FORMAT ZQ_LD_BINARY128
#elif ZQ_LDBL_MANT_DIG == 106 && LDBL_MAX_EXP == 1024
#define ZQ_LD_FORMAT ZQ_LD_DOUBLE_DOUBLE
#elif ZQ_LDBL_MANT_DIG == 53 && LDBL_MAX_EXP == 1024
#define ZQ_LD_FORMAT ZQ_LD_DOUBLE
#else
// clang-format off
#define ZQ_LD_TEXT2(x) #x
#define ZQ_LD_TEXT(x) ZQ_LD_TEXT2(x)
#pragma message("unknown long double format: LDBL_MANT_DIG " ZQ_LD_TEXT(ZQ_LDBL_MANT_DIG) ", LDBL_MAX_EXP " ZQ_LD_TEXT(LDBL_MAX_EXP))
#error "unknown long double format (named in the note 'unknown long double format: LDBL_MANT_DIG ...'): no decoder reads it exactly; add one in engine/float_value.cpp"
// clang-format on
#endif

// A unit of code for one long double format (engine/formats/) builds it
// where that format is this platform's long double, in the library, and
// where it is not, in the tests' object library (compiled with
// ZQ_FOREIGN_FORMATS): each format's code is tested on every platform, and
// the shipped library holds its own format's code only.
#if defined(ZQ_FOREIGN_FORMATS)
#define ZQ_BUILDS_FORMAT(format) (ZQ_LD_FORMAT != (format))
#else
#define ZQ_BUILDS_FORMAT(format) (ZQ_LD_FORMAT == (format))
#endif
