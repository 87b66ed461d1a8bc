// Readers of digit runs and of the "l" and "h" length modifiers.
#include "zq_printf.h"

#include <climits>

extern "C" {

int32_t zq_isdigit(int32_t c) {
    return c >= '0' && c <= '9';
}

int32_t zq_isalpha(int32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Reads the digit run at i; the value saturates at INT_MAX and the whole run
// is consumed. Returns the index of the last digit.
int32_t zq_take_digit(const char *format, int32_t i, t_data *list) {
    int64_t value = 0;
    while (zq_isdigit(format[i])) {
        value = value * 10 + (format[i] - '0');
        if (value > INT_MAX) value = INT_MAX;
        ++i;
    }
    if (list->point == '0')
        list->width = value;
    else
        list->accuracy = value;
    return i - 1;
}

int32_t zq_l(const char *format, int32_t i, t_data *list) {
    if (list->length == 0) {
        if (format[i + 1] == 'l') {
            list->length = 4;
            return i + 1;
        }
        list->length = 2;
    } else if (list->length == 3) {
        list->small_l_mark = 1;
    }
    return i;
}

int32_t zq_h(const char *format, int32_t i, t_data *list) {
    if (list->length == 0) {
        if (format[i + 1] == 'h') {
            list->length = 5;
            return i + 1;
        }
        list->length = 3;
        list->h_mark = 1;
    } else if (list->length == 2) {
        list->length = 5;
    }
    return i;
}

} // extern "C"
