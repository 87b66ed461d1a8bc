/*
 * zq_printf: printf to standard output with exact %f and %Lf.
 *
 * A plain C header: C11 and C++ programs include it and link libzqprintf.a
 * with no C++ runtime. Everything the library names is declared here or in
 * the headers included below.
 */
#ifndef ZQ_PRINTF_H
#define ZQ_PRINTF_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Size of the per-call output buffer; longer output streams through it. */
#define ZQ_BUF_SIZE 8192

/*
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
    int32_t length; /* 0 none, 2 l, 3 h or L, 4 ll, 5 hh */
    int64_t ret;    /* characters produced so far in this call */
    int64_t len;    /* scratch */
    int64_t i;      /* scratch */
    int64_t j;      /* scratch */
    int64_t tmp;    /* scratch */
    int32_t nol;
    int32_t h_mark;
    int32_t big_l_mark;
    int32_t small_l_mark;

    /* Output state of the call (not reset between directives). */
    int fd;          /* descriptor the call writes to */
    int error;       /* errno of the first failure; 0 while the call is sound */
    size_t used;     /* bytes waiting in buf */
    char *buf;       /* ZQ_BUF_SIZE bytes of output buffer, owned by the caller
                        of the call (zq_vprintf keeps it on its stack) */
} t_data;

/* Entry points. Both return the number of characters written, or -1 with
 * errno set when a write fails, memory runs out or the count would pass
 * INT_MAX. */
int zq_printf(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
int zq_vprintf(const char *format, va_list ap);

/* Output primitives. */
void zq_clean_counts(t_data *list);
void zq_clean_list(t_data *list);
void zq_clean_all(t_data *list);
void zq_clean_s(char *s);
void zq_write_and_clean_s(t_data *list, char *s);
void zq_write(t_data *list, char *s);
void zq_putchar(char c);

/* Scanner and directive parser. */
void zq_check(const char *format, va_list *arg, t_data *list, int32_t i);
int32_t zq_precent(const char *format, va_list *arg, t_data *list, int32_t i);
int32_t zq_parcing(const char *format, va_list *arg, int32_t i, t_data *list);
void rem_flag(const char *format, int32_t i, t_data *list);
void rem_null(const char *format, int32_t i, t_data *list);
int32_t rem_width_accuracy(const char *format, va_list *arg, int32_t i, t_data *list);
int32_t rem_length(const char *format, int32_t i, t_data *list);
void rem_type(const char *format, int32_t i, t_data *list);
int32_t zq_take_digit(const char *format, int32_t i, t_data *list);
int32_t zq_l(const char *format, int32_t i, t_data *list);
int32_t zq_h(const char *format, int32_t i, t_data *list);
int32_t zq_isdigit(int32_t c);
int32_t zq_isalpha(int32_t c);

/* Dispatch and the percent conversion. */
void zq_allocation(t_data *list, va_list *arg);
int32_t zq_procent(t_data *list, int32_t i);
void zq_first_procent(t_data *list, char *s, int64_t x);
void zq_second_procent(t_data *list, char *s, int64_t x);
void zq_third_procent(t_data *list, char *s, int64_t x);

#ifdef __cplusplus
}
#endif

#include "zq_version.h"
#include "zq_conversions.h"
#include "zq_float.h"
#include "libzq.h"

#endif
