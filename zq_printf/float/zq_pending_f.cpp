// Placeholder for the f conversion: takes its argument and prints nothing.
#include "zq_printf.h"

extern "C" void zq_f(t_data *list, va_list *arg) {
    if (list->length == 3 && list->h_mark == 0 && list->big_l_mark == 0 && list->small_l_mark == 0)
        (void)va_arg(*arg, long double);
    else
        (void)va_arg(*arg, double);
}
