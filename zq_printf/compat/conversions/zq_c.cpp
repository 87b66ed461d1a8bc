// SPDX-License-Identifier: MIT
// The c conversion (C alike): the low 8 bits of an int argument as one
// character, NUL included, through the integer fill rule. The precision, the
// length modifiers and the "+", space and "#" flags have no effect. The
// entry is the engine's conversion; the NUL character's named steps are in
// zq_null.cpp.
#include "core/zq_out.hpp"

extern "C" void zq_c(t_data *list, va_list *arg) {
    zq_clean_counts(list);
    auto c = static_cast<char>(static_cast<unsigned char>(zq::engine::fetch(zq::engine::arg_kind::int_, arg).i));
    zq::record_sink out(list);
    zq::engine::put_character(out, zq::directive_of(list), c);
}
