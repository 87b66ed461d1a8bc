// SPDX-License-Identifier: MIT
// The f and F conversions of a record: the engine's, on the record's
// directive (a long double for L alone, else a double; precision 6 by
// default). Nothing is allocated: the digits stream through the record's
// buffer.
#include "core/zq_out.hpp"

extern "C" {

void zq_f(t_data *list, va_list *arg) {
    zq::record_sink out(list);
    zq::engine::convert_float(out, zq::directive_of(list), arg);
}

void zq_f_help(va_list *arg, t_data *list) {
    double value = zq::engine::fetch(zq::engine::arg_kind::dbl, arg).f;
    zq::record_sink out(list);
    zq::engine::put_double(out, zq::directive_of(list), value);
}

} // extern "C"
