// Dispatch: one conversion per letter; upper case selects the same
// conversion as lower case. Unknown letters print nothing and take nothing.
#include "zq_printf.h"

extern "C" void zq_allocation(t_data *list, va_list *arg) {
    switch (list->type) {
    case 'c':
    case 'C':
        zq_c(list, arg);
        break;
    case 's':
    case 'S':
        zq_s(list, arg);
        break;
    case 'p':
    case 'P':
        zq_p(list, arg);
        break;
    case 'd':
    case 'i':
    case 'D':
    case 'I':
        zq_d_i(list, arg);
        break;
    case 'o':
    case 'O':
        zq_o(list, arg);
        break;
    case 'u':
    case 'U':
        zq_u(list, arg);
        break;
    case 'x':
    case 'X':
        zq_x(list, arg);
        break;
    case 'f':
    case 'F':
        zq_f(list, arg);
        break;
    default:
        break;
    }
}
