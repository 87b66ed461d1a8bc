// SPDX-License-Identifier: MIT
// Dispatch of a record's conversion: the engine's, on the record's
// directive. Unknown letters print nothing and take nothing.
#include "core/zq_out.hpp"

extern "C" void zq_allocation(t_data *list, va_list *arg) {
    zq::record_sink out(list);
    zq::engine::convert(out, zq::directive_of(list), arg);
}
