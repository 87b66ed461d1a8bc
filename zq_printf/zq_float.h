/* SPDX-License-Identifier: MIT
 * The f conversion, the exact float engine and the decimal long arithmetic.
 *
 * A plain C header (it includes zq_printf.h, for f_floats). Ownership, as everywhere in the
 * library: a function that returns a string or a digit array returns a new
 * malloc'ed block that the caller releases with free(); a null result means
 * memory ran out (or, where said, that the result lies outside the function's
 * range). Functions never free their operands unless their comment says so.
 */
#ifndef ZQ_FLOAT_H
#define ZQ_FLOAT_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#include "zq_printf.h"

#ifdef __cplusplus
extern "C" {
#endif

struct s_data;

/* ---- Digit arrays: non-negative decimal numbers, one digit per int ----
 * An array has ZQ_DIGITS elements. Whole numbers are right-aligned (element
 * ZQ_DIGITS - 1 is the units digit); fractions are left-aligned (element 0 is
 * the tenths digit). */
#define ZQ_DIGITS 1100

int *zq_make_zero_str(int size);             /* size zeros; null for size <= 0 */
int zq_array_length(const int *my_array);    /* significant elements, 0 for zero */
int *zq_shift_elements_left(int *my_array, int len);  /* x 10^len, in place */
int *zq_shift_elements_right(int *my_array, int len); /* digits move len places back */
int zq_make_number(const int *my_array);     /* value; INT_MAX past INT_MAX */
int my_shift_one(int len);                   /* 10^len; INT_MAX for len >= 10, 0 for len < 0 */
int zq_abs(int digital);                     /* |digital|; INT_MAX for INT_MIN */

int *zq_addition_long_arithmetic(const int *x, const int *y, int accuracy);
int *zq_difference_long_arithmetic(int *x, const int *y); /* x >= y; borrows from x */
int *zq_exp_long_arithmetic(int power); /* 2^power; null past 1100 digits or for power < 0 */
int *zq_division_long_arithmetic(int *x, const int *y, int accuracy); /* fraction 1 / y */
int numb_of_zeroes(const int *divider);
int comparasion(const int *x, const int *y, int accuracy);
int *mult_on_ten(int *values, int start, int count);
int check_end(const int *values, int count);

/* The float engine's record of one value, f_floats, is declared in
 * zq_printf.h. */

/* Decomposition. `record` is the address of the caller's pointer to the record. */
char *write_number(double num, f_floats **record);
char *write_number_in_binary(size_t step, const void *my_value, f_floats **record);
char *number_breakdown(const char *number_of_bits, f_floats **record);
int check_inf_order(f_floats **record);
void make_order(f_floats **record);
int power_of_two(int power); /* 2^power for 0..30; INT_MAX above, 0 below */
int check_zero(f_floats **record);
char *make_inf(f_floats **record);
char *zq_make_zero_char(size_t size);

/* Exact expansion, text and the double entry. */
char *my_number(f_floats **record);
int *make_integer(f_floats **record, int *x, int i);
int *make_fractional(f_floats **record, int *x, int i); /* frees x */
int zq_count_mantissa(f_floats **record);
char *zq_make_str(f_floats **record, int *integer_part, int *fractional_part);
void zq_free_new(int **temp1, int *result);
void zq_free_array(int *integer_part, int *fractional_part);
char *zq_floats(long long accuracy, double value);

/* Rounding at a precision (half up from 1 on, half to even at 0). */
void zq_sps_dravek(int *integer_part, int *fractional_part, long long acc);
void zq_zero_accuracy(int *integer_part, int *fractional_part);
void zq_round_fract(int *fractional_part, long long j);

/* The f conversion and its steps. Each step frees the text it is given and
 * returns a new one (null when memory runs out). */
void zq_f(struct s_data *list, va_list *arg);
void zq_f_help(va_list *arg, struct s_data *list);
char *zq_accuracy_f(struct s_data *list, char *text);
char *zq_accuracy_f_help(struct s_data *list, char *text); /* only extends; keeps text */
char *zq_accuracy_f2(struct s_data *list, char *text);     /* only cuts; keeps text */
char *zq_oktotorp_f(struct s_data *list, char *text);
char *zq_plus_space_f(struct s_data *list, char *text);
char *zq_width_f(struct s_data *list, char *text);
char *zq_point_f(struct s_data *list, char *text, char *buf);
char *zq_minus_f(struct s_data *list, char *text, char *buf);
char *zq_null_f(struct s_data *list, char *text, char *buf);

/* The long double path, through the 80-bit record (see above). */
char *zq_lf(struct s_data *list, va_list *arg);
char *zq_lf_floats(long long accuracy, long double value);
char *write_lf_number(long double value, f_floats **record);
char *write_lf_number_in_binary(size_t step, const void *my_value, f_floats **record);

#ifdef __cplusplus
}
#endif

#endif
