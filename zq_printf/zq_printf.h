/*
 * zq_printf: the printf family with exact %f and %Lf, to a descriptor, a
 * string, a new heap string or a callback.
 *
 * A plain C header: C11 and C++ programs include it and link libzqprintf.a
 * with no C++ runtime. It declares the printf family, the version
 * (zq_version.h) and the libzq utilities (libzq.h), all of them named with
 * the zq_ prefix, and the records of the named steps; the steps themselves
 * are declared in zq_steps.h, zq_conversions.h and zq_float.h.
 */
#ifndef ZQ_PRINTF_H
#define ZQ_PRINTF_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Size of the per-call output buffer of the descriptor and callback
 * destinations: a line of up to this many bytes (PIPE_BUF on Linux) reaches
 * a descriptor in one write; longer output streams through it. */
#define ZQ_BUF_SIZE 4096

/* The highest argument position a format may use ("%64$d"): positional
 * formats may use positions 1 to ZQ_NL_ARGMAX. */
#define ZQ_NL_ARGMAX 64

#if defined(__GNUC__)
#define ZQ_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define ZQ_PRINTF_FORMAT(fmt, args)
#endif

/* The signal-safe entry points are called, where the compiler can (GCC's
 * noplt: x86 and aarch64, position-independent programs), through a slot
 * the dynamic linker fills when the program starts rather than through a
 * lazily bound PLT entry, so a program's first call of them from a signal
 * handler does not run the linker's resolver on the handler's stack. With
 * other compilers, link such a program with -z now (or build it with
 * -fno-plt). The library itself makes no lazily bound call. */
#if defined(__has_attribute)
#if __has_attribute(noplt)
#define ZQ_BOUND_AT_START __attribute__((noplt))
#endif
#endif
#ifndef ZQ_BOUND_AT_START
#define ZQ_BOUND_AT_START
#endif

/*
 * ---- Entry points ----
 *
 * One engine serves every destination: the same format language, the same
 * exact digits and rounding. Each function returns the number of characters
 * the whole output has (for zq_snprintf also what did not fit), or -1 with
 * errno set:
 *   EINVAL     a null format (or a null buffer or result pointer, below);
 *   EOVERFLOW  the count would pass INT_MAX (nothing of the field that
 *              would pass it is produced);
 *   the errno of a failed write (zq_printf, zq_dprintf);
 *   ENOMEM     zq_asprintf could not allocate its result;
 *   ECANCELED  a callback sink stopped the call with a negative result (a
 *              positive result is taken as the errno to report).
 * errno is left unchanged when a call succeeds.
 *
 * zq_printf, zq_dprintf, zq_snprintf and zq_cbprintf (and their v-forms) make
 * no heap allocation and take no lock. Of the C library they call write(2),
 * memcpy, memset and strnlen (all async-signal-safe) and use errno, through
 * slots bound when the program starts, never through a lazily bound PLT
 * entry. Their stack is bounded: in the optimised build on x86-64, 1 KiB
 * for every conversion but the floats through zq_vsnprintf, 4.5 KiB through
 * the descriptor and callback forms (ZQ_BUF_SIZE included), 12 KiB for f, e
 * and g (with L too) at their widest; the variadic forms add about 240 bytes. An alternate
 * signal stack also holds the kernel's signal frame
 * (sysconf(_SC_MINSIGSTKSZ): over 3 KiB on AVX-512 machines) and the
 * handler's own frame. They are async-signal-safe and thread-safe.
 * zq_asprintf is thread-safe and allocates its result only.
 *
 * The format attribute lets the compiler check calls; it and the library do
 * not agree on everything. The attribute accepts, and the library does NOT
 * do: the a and A conversions (they take their argument and print
 * nothing), the q and L modifiers on integers (L acts as h), a locale's
 * wide-character conversion (%lc and %ls are always UTF-8). The attribute
 * also accepts positional formats that the library refuses (EINVAL, nothing
 * written): one position read with two types ("%1$d %1$u"), a position past
 * ZQ_NL_ARGMAX. The attribute
 * warns about, and the library accepts: flags and a width on "%%" ("%5%"
 * prints a padded percent sign), the upper-case aliases D, I, O, U, C, S and
 * P of d, i, o, u, c, s and p, the "0" flag on s, c and p, and the "#" flag
 * on d, i, u, c, s and p (no effect).
 *
 * Length modifiers of d, i (signed), o, u, x, X, b, B (unsigned) and n: hh,
 * h, l, ll, z (size_t), j (intmax_t) and t (ptrdiff_t), as in C99, and C23's
 * wN and wfN (intN_t, int_fastN_t; N = 8, 16, 32, 64); L on f, e, E, g and G
 * selects long double; l on c and s reads a wint_t and a wchar_t string,
 * written as UTF-8 (a value that is no Unicode scalar value fails with
 * EILSEQ, none of its field written). Other lengths on c, s and p are
 * ignored.
 *
 * Floats: f (and its alias F) prints fixed notation; e and E one digit, the
 * point and the precision's digits (6 by default), then the exponent of ten
 * in at least two digits ("1.500000e+00"); g and G, with P the precision (6
 * if omitted, 1 if 0) and X the exponent e would print after rounding to P
 * significant digits, print style f with P - 1 - X fraction digits when
 * P > X >= -4, else style e with P - 1, and drop trailing zeros and then a
 * trailing point unless "#" is given. E and G print E, INF and NAN in upper
 * case. Every digit is the exact value's, at any precision, for double and
 * for long double in every format. One rounding rule serves every float
 * conversion, at the last digit the printed style keeps: an exact tie rounds
 * half up when the style keeps a digit after the point ("%.1e" of 0.125 is
 * 1.3e-01, "%.2g" of 0.125 is 0.13) and to an even last digit when it keeps
 * none ("%.0e" of 25 is 2e+01, "%.0f" of 2.5 is 2). A NaN prints without a
 * sign.
 *
 * Positional arguments (POSIX "%2$s", "*1$"): all of a format's directives
 * that take an argument have a position, or none does; every position from 1
 * to the highest used (at most ZQ_NL_ARGMAX) is used, each with one type.
 * Other formats are refused: -1 with EINVAL, and nothing of the output is
 * written (unless more than ZQ_BUF_SIZE bytes come before the first
 * positional directive). Positional calls allocate nothing either; through
 * the descriptor and callback forms they take up to 4.7 KiB of stack.
 *
 * %n stores the count of characters so far (a string destination's cut
 * part included) through its pointer, of the type its length names.
 */

/* To descriptor 1. */
int zq_printf(const char *format, ...) ZQ_PRINTF_FORMAT(1, 2) ZQ_BOUND_AT_START;
int zq_vprintf(const char *format, va_list ap) ZQ_PRINTF_FORMAT(1, 0) ZQ_BOUND_AT_START;

/* To descriptor fd. Output reaches fd before the call returns, in writes of
 * up to ZQ_BUF_SIZE bytes (a shorter output goes in one write); partial
 * writes and EINTR are retried. */
int zq_dprintf(int fd, const char *format, ...) ZQ_PRINTF_FORMAT(2, 3) ZQ_BOUND_AT_START;
int zq_vdprintf(int fd, const char *format, va_list ap) ZQ_PRINTF_FORMAT(2, 0) ZQ_BOUND_AT_START;

/* Into buf: at most size - 1 characters and a terminating NUL are stored
 * (nothing when size is 0, and buf may then be null: the call measures).
 * The result is the length of the whole output, which may be size or more:
 * the output was cut. A null buf with a size above 0 is EINVAL. On failure
 * buf holds the output up to where it stopped, terminated (size > 0). */
int zq_snprintf(char *buf, size_t size, const char *format, ...)
    ZQ_PRINTF_FORMAT(3, 4) ZQ_BOUND_AT_START;
int zq_vsnprintf(char *buf, size_t size, const char *format, va_list ap)
    ZQ_PRINTF_FORMAT(3, 0) ZQ_BOUND_AT_START;

/* Into a new NUL-terminated string that the caller releases with free():
 * *out is set to it and the result is its length. On failure *out is null
 * and the result -1 with errno (ENOMEM, EOVERFLOW, EINVAL; a null out is
 * EINVAL). */
int zq_asprintf(char **out, const char *format, ...) ZQ_PRINTF_FORMAT(2, 3);
int zq_vasprintf(char **out, const char *format, va_list ap) ZQ_PRINTF_FORMAT(2, 0);

/* The callback destination: the output is handed to sink in order, in chunks
 * of 1 to ZQ_BUF_SIZE bytes (never of length 0; the data may hold NUL bytes
 * and is not terminated), each before the call returns. A sink returns 0 to
 * go on; any other result stops the call at once (no further chunk is
 * handed over) and the call returns -1 with errno set to the result when it
 * is positive, to ECANCELED when it is negative. A null sink is EINVAL. */
typedef int (*zq_sink_fn)(void *ctx, const char *data, size_t len);
int zq_cbprintf(zq_sink_fn sink, void *ctx, const char *format, ...)
    ZQ_PRINTF_FORMAT(3, 4) ZQ_BOUND_AT_START;
int zq_vcbprintf(zq_sink_fn sink, void *ctx, const char *format, va_list ap)
    ZQ_PRINTF_FORMAT(3, 0) ZQ_BOUND_AT_START;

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
