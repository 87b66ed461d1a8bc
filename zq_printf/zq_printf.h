/* SPDX-License-Identifier: MIT
 * zq_printf: the printf family with exact %f and %Lf, to a descriptor, a
 * string, a new heap string or a callback.
 *
 * A plain C header: C11 and C++ programs include it and link libzqprintf.a
 * with no C++ runtime. It declares the printf family (from printf.h: a
 * program that wants the family alone includes <zq/printf.h> instead), the
 * version (zq_version.h) and the libzq utilities (libzq.h), all of them
 * named with the zq_ prefix, and the records of the named steps; the steps
 * themselves are declared in zq_steps.h, zq_conversions.h and zq_float.h.
 */
#ifndef ZQ_PRINTF_H
#define ZQ_PRINTF_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#include "printf.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * ---- The records of the named steps ----
 *
 * The library also has a step-by-step interface: the scanner, the parser and
 * each conversion cut into named steps that work on a directive record
 * writing to its descriptor `fd`, and the float engine's steps on a value
 * record. They are a layer over the same engine the entry points run (same
 * rules, same digits), kept for programs and tests that drive the steps one
 * by one; the entry points above do not use them, and unlike the entry
 * points many of them allocate. Their functions are declared in headers of
 * their own, which this header does not include, so the short names among
 * them (check_end, rem_flag, write_number...) never meet a program's own:
 *   zq_steps.h        the output primitives, the scanner, the parser and the
 *                     dispatch;
 *   zq_conversions.h  the s, c, d, i, u, o, x, X and p conversions' steps;
 *   zq_float.h        the f conversion, the float engine and the decimal
 *                     long arithmetic.
 * The records they work on are declared here.
 *
 * The directive record of one zq_printf call. Flag fields hold their flag
 * character when set and '.' when unset; `point` holds '0' until a precision
 * has been read and '.' after.
 */
typedef struct s_data {
    char percent;    /* '%' once a directive has used the record, else '.' */
    char plus_space; /* '+', ' ' or '.' */
    char minus_null; /* '-', '0' or '.' */
    char hash;       /* '#' or '.' */
    char point;      /* '.' when a precision is present, else '0' */
    char type;       /* conversion letter, '.' while the directive is open */
    int64_t width;
    int64_t accuracy;
    int32_t length; /* a ZQ_LENGTH_ code */
    int64_t ret;    /* characters produced so far in this call */
    int64_t len;    /* scratch */
    int64_t i;      /* scratch */
    int64_t j;      /* scratch */
    int64_t tmp;    /* scratch */
    int32_t nol;    /* 1 when the x conversion's value is zero */
    int32_t h_mark; /* 1 when the length is a single h (code 3 is h or L) */
    int32_t big_l_mark;   /* 1 when an L followed h or L (f then reads a double);
                             after z, j or t: f reads a long double ("%jLf") */
    int32_t small_l_mark; /* 1 when an l followed h or L (f reads a double);
                             after z, j or t: a letter that keeps f a double */

    /* Output state of the call (not reset between directives). */
    int fd;          /* descriptor the call writes to */
    int error;       /* errno of the first failure; 0 while the call is sound */
    size_t used;     /* bytes waiting in buf */
    char *buf;       /* ZQ_BUF_SIZE bytes of output buffer, owned by whoever
                        sets up the record */
} t_data;

/* Codes of the record's `length`. */
enum {
    ZQ_LENGTH_NONE = 0,
    ZQ_LENGTH_L = 2,  /* l */
    ZQ_LENGTH_H = 3,  /* h, or L */
    ZQ_LENGTH_LL = 4, /* ll */
    ZQ_LENGTH_HH = 5, /* hh */
    ZQ_LENGTH_Z = 6,  /* z */
    ZQ_LENGTH_J = 7,  /* j */
    ZQ_LENGTH_T = 8,  /* t */
    ZQ_LENGTH_W8 = 9, /* w8, w16, w32, w64, then wf8, wf16, wf32, wf64 (C23) */
    ZQ_LENGTH_W16 = 10,
    ZQ_LENGTH_W32 = 11,
    ZQ_LENGTH_W64 = 12,
    ZQ_LENGTH_WF8 = 13,
    ZQ_LENGTH_WF16 = 14,
    ZQ_LENGTH_WF32 = 15,
    ZQ_LENGTH_WF64 = 16
};

/* The float engine's record of one value (the steps of zq_float.h).
 * The record holds a value in the x87 80-bit extended form: 15 exponent bits
 * and 64 significand bits, the integer bit explicit; write_number_in_binary
 * reads the ten little-endian bytes of that form. Every double fits it
 * exactly on every platform. A long double fits it where long double is the
 * x87 format (x86-64, i686); elsewhere write_lf_number and zq_lf_floats keep
 * a value of at most 64 significant bits inside the 80-bit range exactly
 * (every double among them) and cut a wider one (binary128, double-double)
 * to its top 64 significand bits. zq_printf's %f and %Lf do not use the
 * record: they print every long double format exactly. */
typedef struct f_struct {
    char *stroka;       /* the value's text, zero-terminated; owned by the record's user */
    int order[15];      /* exponent bits, most significant first; then their weights */
    int mantissa[64];   /* significand bits, element 0 the explicit integer bit */
    int ef_order;       /* weight exponent of the significand bit in hand */
    int sign;           /* 1 for a negative value (also -0 and -inf) */
    long long accuracy; /* precision the text is rounded at; < 0: not rounded */
    long long i;        /* running index */
    long long j;        /* output position */
} f_floats;

#ifdef __cplusplus
}
#endif

#include "libzq.h"
#include "zq_version.h"

#endif
