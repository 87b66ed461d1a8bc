// Placeholders for the conversions still to come: each takes its argument
// so that the directives after it stay in step, and prints nothing.
#include "zq_printf.h"

extern "C" {
void zq_c(t_data *, va_list *arg) { (void)va_arg(*arg, int); }
void zq_s(t_data *, va_list *arg) { (void)va_arg(*arg, const char *); }
void zq_p(t_data *, va_list *arg) { (void)va_arg(*arg, void *); }
void zq_d_i(t_data *list, va_list *arg) {
    if (list->length == 2 || list->length == 4)
        (void)va_arg(*arg, long long);
    else
        (void)va_arg(*arg, int);
}
void zq_o(t_data *list, va_list *arg) { zq_d_i(list, arg); }
void zq_u(t_data *list, va_list *arg) { zq_d_i(list, arg); }
void zq_x(t_data *list, va_list *arg) { zq_d_i(list, arg); }
}
