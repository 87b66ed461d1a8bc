/* SPDX-License-Identifier: MIT
 * zq_steps: the named steps of the core, on the directive record t_data of
 * zq_printf.h: the output primitives, the format scanner, the directive
 * parser and the dispatch to the conversions (whose steps are declared in
 * zq_conversions.h and zq_float.h).
 *
 * zq_printf.h does not include this header: a program that drives the steps
 * includes it. Some of these names have no zq_ prefix (rem_flag, rem_null,
 * rem_width_accuracy, rem_length, rem_type).
 */
#ifndef ZQ_STEPS_H
#define ZQ_STEPS_H

#include <stdarg.h>
#include <stdint.h>

#include "zq_printf.h"

#ifdef __cplusplus
extern "C" {
#endif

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

#endif
