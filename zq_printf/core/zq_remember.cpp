// The directive parser. It is order-free: every character of a directive is
// classified on its own and applied to the record, until a conversion
// letter, a "%" or the end of the string closes the directive.
#include "core/zq_out.hpp"

#include <array>
#include <climits>

namespace {

// What a character does inside a directive.
enum class role : unsigned char { skip, flag, width, length, letter, end };

constexpr std::array<role, 256> make_roles() {
    std::array<role, 256> r{};
    for (unsigned char c : {'+', '-', ' ', '0', '#'})
        r[c] = role::flag;
    for (unsigned char c = '1'; c <= '9'; ++c)
        r[c] = role::width;
    r['*'] = role::width;
    r['.'] = role::width;
    for (unsigned char c = 'a'; c <= 'z'; ++c)
        r[c] = role::letter;
    for (unsigned char c = 'A'; c <= 'Z'; ++c)
        r[c] = role::letter;
    for (unsigned char c : {'l', 'h', 'L', 'z', 'j', 't'})
        r[c] = role::length;
    r['\0'] = role::end;
    r['%'] = role::end;
    return r;
}

constexpr std::array<role, 256> kRoles = make_roles();

} // namespace

extern "C" {

int32_t zq_parcing(const char *format, va_list *arg, int32_t i, t_data *list) {
    // The type is still open here: the loop ends at the letter that closes
    // the directive, at a "%" or at the end of the string.
    for (;;) {
        switch (kRoles[static_cast<unsigned char>(format[i])]) {
        case role::letter:
            rem_type(format, i, list);
            zq_allocation(list, arg);
            return i + 1;
        case role::end:
            if (format[i] == '%') return zq_procent(list, i);
            return i; // cut off by the end of the string: prints nothing
        case role::flag:
            rem_flag(format, i, list);
            break;
        case role::width:
            i = rem_width_accuracy(format, arg, i, list);
            break;
        case role::length:
            i = rem_length(format, i, list);
            break;
        case role::skip:
            break; // anything else inside a directive is skipped
        }
        if (i >= INT32_MAX - 8) { // a directive as long as the index range
            zq::fail(list, EOVERFLOW);
            return i;
        }
        ++i;
    }
}

void rem_flag(const char *format, int32_t i, t_data *list) {
    switch (format[i]) {
    case '+':
        list->plus_space = '+';
        break;
    case ' ':
        if (list->plus_space == '.') list->plus_space = ' ';
        break;
    case '-':
        list->minus_null = '-';
        break;
    case '0':
        rem_null(format, i, list);
        break;
    case '#':
        list->hash = '#';
        break;
    default:
        break;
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
    if (format[i] != 'L') { // z, j, t: only as the first modifier
        if (list->length == ZQ_LENGTH_NONE)
            list->length = format[i] == 'z'   ? ZQ_LENGTH_Z
                           : format[i] == 'j' ? ZQ_LENGTH_J
                                              : ZQ_LENGTH_T;
        return i;
    }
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
