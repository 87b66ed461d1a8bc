/* SPDX-License-Identifier: MIT
 * The printf family against musl's own: zq_vsnprintf and musl's vsnprintf
 * given the same directive, the same arguments and the same buffer size must
 * return the same count and store the same bytes. Directives are drawn from
 * a seeded generator over flags, widths and precisions (written and *, with
 * negative * values), length modifiers and the conversions d i u o x X c s
 * % f F and Lf, with literal text around them, at buffer sizes that cut the
 * output too. (%p is left out: its text is the implementation's, and musl
 * writes every pointer with at least 16 digits.)
 *
 * The generator stays inside what both define the same way; the documented
 * differences of zq_printf are never drawn: no 0 flag on c or s, no null
 * pointers, no length modifier on c or s, no flags or width on %%, no unknown
 * letters or mixed modifiers, finite values and positive infinity for f, and
 * a value that may be an exact tie at its precision (half up against half to
 * even) is skipped.
 *
 * usage: printf_vs_musl [COUNT [SEED]]   (defaults 200000 and 1) */
#include <float.h>
#include <math.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <zq/printf.h>

enum { OUT = 512 };

static uint64_t state;

static uint64_t next(void)
{
    /* splitmix64 */
    uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

static unsigned below(unsigned n) { return (unsigned)(next() % n); }

/* A 64-bit value of a random bit length, so small and large values alike. */
static uint64_t any_bits(void)
{
    unsigned bits = below(65);
    return bits == 0 ? 0 : next() >> (64 - bits);
}

static char zq_out[OUT], c_out[OUT];
static int zq_ret, c_ret;

static void both(size_t size, const char *format, ...)
{
    va_list a, b;
    va_start(a, format);
    va_copy(b, a);
    memset(zq_out, 'Z', sizeof zq_out);
    memset(c_out, 'Z', sizeof c_out);
    zq_ret = zq_vsnprintf(zq_out, size, format, a);
    c_ret = vsnprintf(c_out, size, format, b);
    va_end(b);
    va_end(a);
}

/* Could x be an exact tie at this many fraction digits? A tie is a dyadic
 * value with at most precision + 1 fraction bits. */
static int may_tie(long double x, int precision)
{
    if (precision < 0)
        precision = 6;
    if (precision > 60)
        return 0;
    long double scaled = ldexpl(x, precision + 1);
    return scaled == floorl(scaled);
}

static double any_double(void)
{
    switch (below(4)) {
    case 0: /* a modest value with a short or long fraction */
        return ldexp((double)(int64_t)any_bits(), -(int)below(70)) * (below(2) ? 1 : -1);
    case 1: /* any finite double from its bits */
        for (;;) {
            uint64_t bits = next();
            double d;
            memcpy(&d, &bits, sizeof d);
            if (isfinite(d))
                return d;
        }
    case 2: /* decimal-looking values */
        return (double)(int64_t)(next() % 2000000) / 1000.0 - 1000.0;
    default:
        return below(8) == 0 ? INFINITY : ldexp(1.0, (int)below(200) - 100);
    }
}

int main(int argc, char **argv)
{
    long count = argc > 1 ? atol(argv[1]) : 200000;
    state = argc > 2 ? strtoull(argv[2], NULL, 10) : 1;
    static const char conversions[] = "diuoxXcs%fFL";
    static const char *const int_lengths[] = {"", "hh", "h", "l", "ll", "z", "j", "t"};
    static const char *const words[] = {"", "a", "exact", "zq prints", "\xc3\xa9t\xc3\xa9"};
    long compared = 0, skipped = 0, differences = 0;

    for (long n = 0; n < count; n++) {
        char conv = conversions[below(sizeof conversions - 1)];
        int is_long_double = conv == 'L';
        if (is_long_double)
            conv = 'f';
        const char *length = "";
        if (strchr("diuoxX", conv))
            length = int_lengths[below(8)];
        if (is_long_double)
            length = "L";

        /* flags */
        char flags[8];
        size_t nf = 0;
        const char *allowed = "-+ #0";
        if (conv == 'c' || conv == 's')
            allowed = "-+ #";
        for (const char *f = allowed; *f; f++)
            if (below(4) == 0)
                flags[nf++] = *f;
        flags[nf] = '\0';

        /* width and precision: none, written, or * (an argument, maybe negative) */
        char width[16] = "", precision[16] = "";
        int star_width = 0, star_precision = 0, width_arg = 0, precision_arg = 0;
        int effective_precision = -1;
        switch (below(4)) {
        case 1: snprintf(width, sizeof width, "%u", below(40)); break;
        case 2: strcpy(width, "*"); star_width = 1; width_arg = (int)below(60) - 20; break;
        default: break;
        }
        if (conv != 'c' && conv != '%') {
            switch (below(5)) {
            case 1: strcpy(precision, "."); effective_precision = 0; break;
            case 2:
            case 3: {
                unsigned p = below(conv == 'f' ? 45 : 30);
                snprintf(precision, sizeof precision, ".%u", p);
                effective_precision = (int)p;
                break;
            }
            case 4:
                strcpy(precision, ".*");
                star_precision = 1;
                precision_arg = (int)below(40) - 8;
                effective_precision = precision_arg < 0 ? -1 : precision_arg;
                break;
            default: break;
            }
        }
        if (conv == '%') {
            /* a bare %% only: its flags and width are a documented difference */
            nf = 0;
            flags[0] = '\0';
            width[0] = '\0';
            star_width = 0;
        }

        char format[96];
        const char *before = words[below(5)], *after = words[below(5)];
        snprintf(format, sizeof format, "%s%%%s%s%s%s%c%s", before, flags, width, precision,
                 length, conv, after);
        size_t size = below(8) == 0 ? below(12) : OUT;

        long double value_ld = 0;
        double value_d = 0;
        uint64_t bits = any_bits();
        const char *text = words[below(5)];

#define CALL(...)                                                                      \
    do {                                                                               \
        if (star_width && star_precision)                                              \
            both(size, format, width_arg, precision_arg, __VA_ARGS__);                 \
        else if (star_width)                                                           \
            both(size, format, width_arg, __VA_ARGS__);                                \
        else if (star_precision)                                                       \
            both(size, format, precision_arg, __VA_ARGS__);                            \
        else                                                                           \
            both(size, format, __VA_ARGS__);                                           \
    } while (0)

        switch (conv) {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            if (!strcmp(length, "l"))
                CALL((long)bits);
            else if (!strcmp(length, "ll"))
                CALL((long long)bits);
            else if (!strcmp(length, "z"))
                CALL((size_t)bits);
            else if (!strcmp(length, "j"))
                CALL((intmax_t)bits);
            else if (!strcmp(length, "t"))
                CALL((ptrdiff_t)bits);
            else
                CALL((int)bits);
            break;
        case 'c': CALL((int)(bits & 0xff)); break;
        case 's': CALL(text); break;
        case '%': both(size, format, 0); break;
        default: /* f, F, Lf */
            if (is_long_double) {
                value_ld = (long double)any_double();
                if (isfinite(value_ld) && below(2))
                    value_ld += ldexpl((long double)(int64_t)any_bits(), -(int)below(140));
                if (may_tie(value_ld, effective_precision)) {
                    skipped++;
                    continue;
                }
                CALL(value_ld);
            } else {
                value_d = any_double();
                if (may_tie(value_d, effective_precision) ||
                    (conv == 'F' && !isfinite(value_d))) {
                    skipped++;
                    continue;
                }
                CALL(value_d);
            }
            break;
        }
        compared++;
        int same = zq_ret == c_ret && memcmp(zq_out, c_out, sizeof zq_out) == 0;
        if (!same) {
            if (differences < 20) {
                size_t shown = size == 0 ? 0 : size - 1;
                if (c_ret >= 0 && (size_t)c_ret < shown)
                    shown = (size_t)c_ret;
                printf("differs: \"%s\" size %zu", format, size);
                if (star_width)
                    printf(" width %d", width_arg);
                if (star_precision)
                    printf(" precision %d", precision_arg);
                if (conv == 'f' || conv == 'F')
                    printf(" value %La", is_long_double ? value_ld : (long double)value_d);
                else if (conv != 's' && conv != '%')
                    printf(" value 0x%llx", (unsigned long long)bits);
                printf("\n  zq   %d [%.*s]\n  musl %d [%.*s]\n", zq_ret, (int)shown, zq_out, c_ret,
                       (int)shown, c_out);
            }
            differences++;
        }
    }
    printf("%ld directives compared with musl's snprintf (%ld possible ties skipped): "
           "%ld differences\n",
           compared, skipped, differences);
    return differences == 0 && compared > count / 2 ? 0 : 1;
}
