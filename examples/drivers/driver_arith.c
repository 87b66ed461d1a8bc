/* SPDX-License-Identifier: MIT
 * Developer driver: the decimal long arithmetic on fixed inputs. Each line
 * names the call and shows its result as digits.
 */
#include <zq/zq_float.h>
#include <zq/zq_printf.h>

#include <stdlib.h>

/* The significant digits of a whole number, as a new string. */
static char *whole_text(const int *a)
{
    /* A number is an array of ZQ_DIGITS ints, one decimal digit each, most significant first.
       Stopping before the last cell makes zero print as "0" instead of an empty string. */
    int k = 0;
    while (k < ZQ_DIGITS - 1 && a[k] == 0)
        k++;
    char *s = malloc((size_t)(ZQ_DIGITS - k) + 1);
    if (s == NULL)
        return NULL;
    int n = 0;
    for (; k < ZQ_DIGITS; k++)
        s[n++] = (char)('0' + a[k]);
    s[n] = '\0';
    return s;
}

/* The digits of a fraction up to its last nonzero one, as a new string. */
static char *fraction_text(const int *a)
{
    /* Index 0 is the first decimal, so leading zeros matter and only trailing ones go: 1/256 gives
       "00390625". */
    int last = ZQ_DIGITS - 1;
    while (last > 0 && a[last] == 0)
        last--;
    /* Room for last + 1 digits and the NUL. */
    char *s = malloc((size_t)last + 2);
    if (s == NULL)
        return NULL;
    for (int k = 0; k <= last; k++)
        s[k] = (char)('0' + a[k]);
    s[last + 1] = '\0';
    return s;
}

/* Right-aligns the digits: "123" fills the last three cells. The text must hold only decimal
   digits, at most ZQ_DIGITS of them. The caller frees the result, which is NULL if the allocation
   failed. */
static int *number(const char *digits)
{
    int *a = zq_make_zero_str(ZQ_DIGITS);
    int n = 0;
    while (digits[n] != '\0')
        n++;
    for (int k = 0; a != NULL && k < n; k++)
        a[ZQ_DIGITS - n + k] = digits[k] - '0';
    return a;
}

/* Takes ownership of a and frees it, so a result can be passed straight in; NULL prints as
   "(null)". */
static void show_whole(const char *call, int *a)
{
    char *s = a != NULL ? whole_text(a) : NULL;
    zq_printf("%-36s = %s\n", call, s != NULL ? s : "(null)");
    free(s);
    free(a);
}

/* Frees a as show_whole does, but reads it as decimals after the point. */
static void show_fraction(const char *call, int *a)
{
    char *s = a != NULL ? fraction_text(a) : NULL;
    zq_printf("%-36s = 0.%s\n", call, s != NULL ? s : "(null)");
    free(s);
    free(a);
}

int main(void)
{
    int *x = number("99");
    int *y = number("1");
    show_whole("zq_addition_long_arithmetic(99, 1)", zq_addition_long_arithmetic(x, y, ZQ_DIGITS));
    free(x);
    x = number("100");
    show_whole("zq_difference_long_arithmetic(100, 1)", zq_difference_long_arithmetic(x, y));
    free(x);
    show_whole("zq_exp_long_arithmetic(10)", zq_exp_long_arithmetic(10));
    show_whole("zq_exp_long_arithmetic(200)", zq_exp_long_arithmetic(200));

    /* The divisor is 2^10 = 1024, and the quotient is exactly 0.0009765625. */
    int *d = zq_exp_long_arithmetic(10);
    show_fraction("zq_division_long_arithmetic(1, 1024)", zq_division_long_arithmetic(y, d, ZQ_DIGITS));
    free(d);
    d = number("256");
    show_fraction("zq_division_long_arithmetic(1, 256)", zq_division_long_arithmetic(y, d, ZQ_DIGITS));
    free(d);
    free(y);

    int *n = number("123");
    zq_printf("%-36s = %d\n", "zq_make_number(123)", zq_make_number(n));
    zq_printf("%-36s = %d\n", "zq_array_length(123)", zq_array_length(n));
    /* The shift changes n itself, so the two reads of 123 come first. show_whole then frees n,
       which must not be used afterwards. */
    zq_shift_elements_left(n, 2);
    show_whole("zq_shift_elements_left(123, 2)", n);
    zq_printf("%-36s = %d\n", "my_shift_one(3)", my_shift_one(3));
    zq_printf("%-36s = %d\n", "zq_abs(-5)", zq_abs(-5));
    return 0;
}
