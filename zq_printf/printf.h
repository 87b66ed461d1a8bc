/* SPDX-License-Identifier: MIT
 * zq/printf.h: the printf family with exact %f and %Lf, to a descriptor, a
 * stdio stream, a string, a new heap string or a callback; nothing else.
 *
 * A plain C header for a program that wants the family alone: it declares
 * only names with the zq_ and ZQ_ prefixes (no step records, no utilities),
 * so it meets none of a program's own types. <zq/zq_printf.h> includes it
 * and adds the step records, the libzq utilities and the version.
 */
#ifndef ZQ_PRINTF_FAMILY_H
#define ZQ_PRINTF_FAMILY_H

#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>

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
 *   the errno of a failed write (zq_printf, zq_dprintf) or of the
 *              stream (zq_fprintf; EIO when the stream gave none);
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
 * the descriptor and callback forms (ZQ_BUF_SIZE included), 12 KiB for f,
 * e, g and a (with L too) at their widest; the variadic forms add about 240
 * bytes. An alternate
 * signal stack also holds the kernel's signal frame
 * (sysconf(_SC_MINSIGSTKSZ): over 3 KiB on AVX-512 machines) and the
 * handler's own frame. They are async-signal-safe and thread-safe.
 * zq_asprintf is thread-safe and allocates its result only. zq_fprintf
 * takes the stream's lock and calls stdio: it is thread-safe and NOT
 * async-signal-safe.
 *
 * The format attribute lets the compiler check calls; it and the library do
 * not agree on everything. The attribute accepts, and the library does NOT
 * do: the q and L modifiers on integers (L acts as h), a locale's
 * wide-character conversion (%lc and %ls are always UTF-8). The attribute
 * also accepts positional formats that the library refuses (EINVAL,
 * nothing written): one position read with two types ("%1$d %1$u"), a
 * position past ZQ_NL_ARGMAX. The attribute warns about, and the library accepts: flags and a width on "%%" ("%5%"
 * prints a padded percent sign), the upper-case aliases D, I, O, U, C, S and
 * P of d, i, o, u, c, s and p, the "0" flag on s, c and p, and the "#" flag
 * on d, i, u, c, s and p (no effect).
 *
 * Length modifiers of d, i (signed), o, u, x, X, b, B (unsigned) and n: hh,
 * h, l, ll, z (size_t), j (intmax_t) and t (ptrdiff_t), as in C99, and C23's
 * wN and wfN (intN_t, int_fastN_t; N = 8, 16, 32, 64); L on f, e, E, g, G,
 * a and A selects long double; l on c and s reads a wint_t and a wchar_t string,
 * written as UTF-8 (a value that is no Unicode scalar value fails with
 * EILSEQ, none of its field written). Other lengths on c, s and p are ignored.
 *
 * Floats: f (and its alias F) prints fixed notation; e and E one digit, the
 * point and the precision's digits (6 by default), then the exponent of ten
 * in at least two digits ("1.500000e+00"); g and G, with P the precision (6
 * if omitted, 1 if 0) and X the exponent e would print after rounding to P
 * significant digits, print style f with P - 1 - X fraction digits when
 * P > X >= -4, else style e with P - 1, and drop trailing zeros and then a
 * trailing point unless "#" is given. E, G and A print E, X, P, INF and NAN
 * in upper case. Every digit is the exact value's, at any precision, for
 * double and for long double in every format. One rounding rule serves
 * every float conversion, at the last digit the printed style keeps: an
 * exact tie rounds half up when the style keeps a digit after the point
 * ("%.1e" of 0.125 is 1.3e-01, "%.2g" of 0.125 is 0.13) and to an even last
 * digit when it keeps none ("%.0e" of 25 is 2e+01, "%.0f" of 2.5 is 2). A
 * NaN prints without a sign.
 *
 * Positional arguments (POSIX "%2$s", "*1$"): all of a format's directives
 * that take an argument have a position, or none does; every position from 1
 * to the highest used (at most ZQ_NL_ARGMAX) is used, each with one type.
 * Other formats are refused: -1 with EINVAL, and nothing of the output is
 * written (unless nearly ZQ_BUF_SIZE bytes, more than 3.8 KiB, come before
 * the first positional directive). Positional calls allocate nothing
 * either, and their stack stays within the bounds above.
 *
 * %n stores the count of characters so far (a string destination's cut
 * part included) through its pointer, of the type its length names.
 *
 * a and A print a float in hexadecimal ("0x1.8p+1"): a normal value of every
 * long double format with the leading digit 1 (x87 too), a subnormal with 0
 * and its format's smallest exponent, zero as 0x0p+0. Without a precision
 * the fraction has exactly the digits the value needs; with one it is
 * rounded by the rule of f (an exact tie half up when a digit after the
 * point is kept, half to even when none is), and a carry out of the leading
 * digit gives 0x1.00p+1, never 0x2.00p+0.
 */

/* To descriptor 1. */
int zq_printf(const char *format, ...) ZQ_PRINTF_FORMAT(1, 2) ZQ_BOUND_AT_START;
int zq_vprintf(const char *format, va_list ap) ZQ_PRINTF_FORMAT(1, 0) ZQ_BOUND_AT_START;

/* To descriptor fd. Output reaches fd before the call returns, in writes of
 * up to ZQ_BUF_SIZE bytes (a shorter output goes in one write); partial
 * writes and EINTR are retried. */
int zq_dprintf(int fd, const char *format, ...) ZQ_PRINTF_FORMAT(2, 3) ZQ_BOUND_AT_START;
int zq_vdprintf(int fd, const char *format, va_list ap) ZQ_PRINTF_FORMAT(2, 0) ZQ_BOUND_AT_START;

/* To a stdio stream, through the stream's own buffer: the call holds the
 * stream's lock (flockfile) for its whole output, so the output keeps its
 * order among the C library's stdio calls on the same stream and a call
 * makes no system call of its own (the stream writes when its buffering
 * says so, as fprintf does). A failure of the stream is -1 with its errno
 * (EIO when it set none); a null stream is EINVAL. NOT async-signal-safe: a
 * signal handler uses zq_dprintf, which reaches the descriptor before it
 * returns. */
int zq_fprintf(FILE *stream, const char *format, ...) ZQ_PRINTF_FORMAT(2, 3);
int zq_vfprintf(FILE *stream, const char *format, va_list ap) ZQ_PRINTF_FORMAT(2, 0);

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

#ifdef __cplusplus
}
#endif

#endif
