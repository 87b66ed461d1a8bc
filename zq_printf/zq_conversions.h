/* The s, c, d, i, u, o, x, X and p conversions and their steps. */
#ifndef ZQ_CONVERSIONS_H
#define ZQ_CONVERSIONS_H

#include <stdarg.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct s_data;

void zq_c(struct s_data *list, va_list *arg);
void zq_s(struct s_data *list, va_list *arg);
void zq_p(struct s_data *list, va_list *arg);
void zq_d_i(struct s_data *list, va_list *arg);
void zq_o(struct s_data *list, va_list *arg);
void zq_u(struct s_data *list, va_list *arg);
void zq_x(struct s_data *list, va_list *arg);

#ifdef __cplusplus
}
#endif

#endif
