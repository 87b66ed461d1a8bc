// The directive parser. It is order-free: every character of a directive is
// classified on its own and applied to the record, until a conversion
// letter, a "%" or the end of the string closes the directive.
#include "core/zq_out.hpp"

#include <climits>

extern "C" {

int32_t zq_parcing(const char *format, va_list *arg, int32_t i, t_data *list) {
    while (format[i] != '\0' && format[i] != '%' && list->type == '.') {
        char c = format[i];
        switch (c) {
        case '+': case '-': case ' ': case '0': case '#':
            rem_flag(format, i, list);
            break;
        case '*': case '.':
            i = rem_width_accuracy(format, arg, i, list);
            break;
        case 'l': case 'h': case 'L':
            i = rem_length(format, i, list);
            break;
        default:
            if (zq_isdigit(c))
                i = rem_width_accuracy(format, arg, i, list);
            else if (zq_isalpha(c))
                rem_type(format, i, list);
            // anything else inside a directive is skipped
            break;
        }
        if (i >= INT32_MAX - 8) { // a directive as long as the index range
            zq::fail(list, EOVERFLOW);
            return i;
        }
        ++i;
    }
    if (list->type != '.') {
        zq_allocation(list, arg);
        return i;
    }
    if (format[i] == '%') return zq_procent(list, i);
    return i; // cut off by the end of the string: prints nothing
}

void rem_flag(const char *format, int32_t i, t_data *list) {
    switch (format[i]) {
    case '+': list->plus_space = '+'; break;
    case ' ':
        if (list->plus_space == '.') list->plus_space = ' ';
        break;
    case '-': list->minus_null = '-'; break;
    case '0': rem_null(format, i, list); break;
    case '#': list->hash = '#'; break;
    default: break;
    }
}

void rem_null(const char *, int32_t, t_data *list) {
    // "%.0d": the zero is the digit of an explicit precision of zero
    if (list->point == '.' && list->accuracy == 0) return;
    if (list->minus_null == '.') list->minus_null = '0';
}

int32_t rem_width_accuracy(const char *format, va_list *arg, int32_t i, t_data *list) {
    char c = format[i];
    if (c == '.') {
        list->point = '.'; // a second "." in the precision phase changes nothing
        return i;
    }
    if (c == '*') {
        int64_t v = va_arg(*arg, int);
        if (list->point == '0') {
            if (v < 0) {
                list->minus_null = '-';
                v = -v;
            }
            list->width = v;
        } else if (v < 0) {
            list->point = '0'; // a negative precision counts as none
            list->accuracy = 0;
        } else {
            list->accuracy = v;
        }
        return i;
    }
    return zq_take_digit(format, i, list);
}

int32_t rem_length(const char *format, int32_t i, t_data *list) {
    if (format[i] == 'l') return zq_l(format, i, list);
    if (format[i] == 'h') return zq_h(format, i, list);
    if (list->length == 0)
        list->length = 3;
    else if (list->length == 3)
        list->big_l_mark = 1;
    return i;
}

void rem_type(const char *format, int32_t i, t_data *list) {
    if (list->type == '.') list->type = format[i];
}

} // extern "C"
