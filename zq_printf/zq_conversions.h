/* SPDX-License-Identifier: MIT
 * The s, c, d, i, u, o, x, X and p conversions, their steps and the width
 * stage they share.
 *
 * Texts: a step that returns a text returns a new malloc'ed string that its
 * caller owns (null when memory ran out, and the call then fails with
 * ENOMEM); a step that is given a text frees it. A step given a null text
 * treats it as memory already lost: it fails the call and writes nothing.
 *
 * Output streams through the call's buffer, so padding and precision zeros
 * never need memory in proportion to the width or the precision. A `buf`
 * parameter is never written: it takes a malloc'ed block or null, and frees it.
 *
 * zq_printf.h does not include this header: a program that drives the steps
 * includes it (the record they work on, t_data, is declared in zq_printf.h).
 */
#ifndef ZQ_CONVERSIONS_H
#define ZQ_CONVERSIONS_H

#include <stdarg.h>
#include <stdint.h>

#include "zq_printf.h"

#ifdef __cplusplus
extern "C" {
#endif

struct s_data;

/* s and S: the string, or "(null)", limited by the precision, padded to the
 * width. */
void zq_s(struct s_data *list, va_list *arg);
void zq_before(struct s_data *list, const char *str, char *buf);
void zq_first_s(struct s_data *list, const char *text, char *buf);
void zq_second_s(struct s_data *list, const char *text, char *buf);
void zq_third_s(struct s_data *list, const char *text, char *buf);
void zq_fourth_s(struct s_data *list, const char *text, char *buf);
void zq_width_s(struct s_data *list);
void zq_only_width(struct s_data *list, const char *text, char *buf);
void zq_width_null_s(struct s_data *list, const char *text, char *buf);
void zq_null_s(struct s_data *list);
void zq_first_null(struct s_data *list, const char *text, char *buf);
void zq_second_null(struct s_data *list, const char *text, char *buf);
void zq_third_null(struct s_data *list, const char *text, char *buf);
void zq_fourth_null(struct s_data *list, const char *text, char *buf);
void zq_list_null(struct s_data *list, const char *text, char *buf);
void zq_list_null2(struct s_data *list, const char *text, char *buf);
void zq_list_null3(struct s_data *list, const char *text, char *buf);

/* The width stage of the integer conversions and of c. */
void zq_width_d(struct s_data *list, char *text);
void zq_point_d(struct s_data *list, char *text, char *buf);
void zq_minus_d(struct s_data *list, char *text, char *buf);
void zq_null_d(struct s_data *list, char *text, char *buf);

/* d, i, D and I. */
void zq_d_i(struct s_data *list, va_list *arg);
long long zq_length_d(struct s_data *list, va_list *arg);
long long zq_help_i(struct s_data *list, long long value);
char *zq_conversion_d(long long n);
char *zq_accuracy(struct s_data *list, char *tmp);
void zq_plus_space(struct s_data *list, char *tmp);

/* u and U. */
void zq_u(struct s_data *list, va_list *arg);
void zq_u_help(struct s_data *list, uint64_t value);
char *zq_conversion_u(uint64_t value, int base);
char *zq_accuracy_u(struct s_data *list, char *tmp);

/* o and O. */
void zq_o(struct s_data *list, va_list *arg);
char *zq_conversion_o(uint64_t value, int base);
char *zq_accuracy_o(struct s_data *list, char *tmp);
void zq_oktotorp(struct s_data *list, char *tmp);

/* x and X. */
void zq_x(struct s_data *list, va_list *arg);
char *zq_conversion_x(uint64_t value, int base, struct s_data *list);
char *zq_accuracy_x(struct s_data *list, char *tmp);
void zq_oktotorp_x(struct s_data *list, char *tmp);

/* p and P. */
void zq_p(struct s_data *list, va_list *arg);
char *zq_conversion_p(uint64_t value, int base);
char *zq_accuracy_p(struct s_data *list, char *tmp);
char *zq_null_p(char *tmp, struct s_data *list);

/* c and C, with the path of the NUL character. */
void zq_c(struct s_data *list, va_list *arg);
void zq_null(struct s_data *list, char *str);
void zq_width_null(struct s_data *list, char *tmp);
void zq_minus_null(struct s_data *list, char *tmp, char *res);

#ifdef __cplusplus
}
#endif

#endif
