/* The f conversion, the float engine and the decimal long arithmetic. */
#ifndef ZQ_FLOAT_H
#define ZQ_FLOAT_H

#include <stdarg.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct s_data;

void zq_f(struct s_data *list, va_list *arg);

#ifdef __cplusplus
}
#endif

#endif
