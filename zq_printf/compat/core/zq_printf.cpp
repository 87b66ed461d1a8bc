// SPDX-License-Identifier: MIT
// The scanner's named steps on a record: ordinary text is copied in runs,
// "%%" is printed directly, and every other "%" starts a directive, parsed
// into the record (reset for it) and converted.
#include "core/zq_out.hpp"

#include <cerrno>
#include <climits>

namespace {

using zq::engine::kLastIndex;

// A "%" at i: "%%" prints one percent sign; anything else starts a directive
// on a record reset for it. Returns where scanning resumes.
inline int32_t start_directive(const char *format, va_list *arg, t_data *list, int32_t i) {
    if (format[i + 1] == '%') {
        zq::out_char(list, '%');
        return i + 2;
    }
    if (list->percent != '.') zq_clean_list(list);
    list->percent = '%';
    return zq_parcing(format, arg, i + 1, list);
}

} // namespace

extern "C" {

void zq_check(const char *format, va_list *arg, t_data *list, int32_t i) {
    while (!zq::failed(list)) {
        const char *text = format + i;
        const char *stop = text;
        while (*stop != '\0' && *stop != '%')
            ++stop;
        size_t n = static_cast<size_t>(stop - text);
        if (i >= kLastIndex || n >= static_cast<size_t>(kLastIndex - i)) { // past the index range
            zq::fail(list, EOVERFLOW);
            return;
        }
        if (n != 0) zq::out_bytes(list, text, n);
        i += static_cast<int32_t>(n);
        if (*stop == '\0') return;
        i = start_directive(format, arg, list, i);
    }
}

int32_t zq_precent(const char *format, va_list *arg, t_data *list, int32_t i) {
    return start_directive(format, arg, list, i);
}

} // extern "C"
