// The c conversion (C alike): the low 8 bits of an int argument as one
// character, through the width stage's rule. The NUL character cannot travel
// as a C string, so it takes its own path (zq_null.cpp). The precision, the
// length modifiers and the "+", space and "#" flags have no effect.
#include "conversions/zq_field.hpp"

#include <cstdlib>
#include <string_view>

extern "C" void zq_c(t_data *list, va_list *arg) {
    zq_clean_counts(list);
    auto c = static_cast<char>(static_cast<unsigned char>(va_arg(*arg, int)));
    if (c != '\0') {
        zq::conv::put_text_field(list, std::string_view(&c, 1));
        return;
    }
    auto *str = static_cast<char *>(std::calloc(2, 1)); // the NUL character and its terminator
    if (str == nullptr) {
        zq::fail(list, ENOMEM);
        return;
    }
    zq_null(list, str);
}
