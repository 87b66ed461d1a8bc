// Entry points and the scanner: ordinary text is copied in runs, "%%" is
// printed directly, and every other "%" starts a directive.
//
// One call owns one heap record with its output buffer; everything the call
// produces is written to descriptor 1 before it returns.
#include "core/zq_out.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// Positions are 32-bit; a format long enough to reach the limit cannot be
// printed with a count that fits an int anyway.
constexpr int32_t kLastIndex = INT32_MAX - 8;

} // namespace

extern "C" {

void zq_check(const char *format, va_list *arg, t_data *list, int32_t i) {
    while (format[i] != '\0' && !zq::failed(list)) {
        if (format[i] == '%') {
            i = zq_precent(format, arg, list, i);
            continue;
        }
        int32_t start = i;
        while (format[i] != '\0' && format[i] != '%' && i < kLastIndex) ++i;
        zq::out_bytes(list, format + start, static_cast<size_t>(i - start));
        if (i >= kLastIndex) zq::fail(list, EOVERFLOW);
    }
}

int32_t zq_precent(const char *format, va_list *arg, t_data *list, int32_t i) {
    if (format[i + 1] == '%') {
        zq::out_char(list, '%');
        return i + 2;
    }
    if (list->percent != '.') zq_clean_list(list);
    list->percent = '%';
    return zq_parcing(format, arg, i + 1, list);
}

int zq_vprintf(const char *format, va_list ap) {
    if (format == nullptr) {
        errno = EINVAL;
        return -1;
    }
    // The record is small and comes from the allocator's fast path; the
    // output buffer lives on this frame, so a call costs no large allocation.
    auto *list = static_cast<t_data *>(std::malloc(sizeof(t_data)));
    if (list == nullptr) {
        errno = ENOMEM;
        return -1;
    }
    char buf[ZQ_BUF_SIZE];
    list->ret = 0;
    list->fd = 1;
    list->error = 0;
    list->used = 0;
    list->buf = buf;
    zq_clean_list(list);

    va_list arg;
    va_copy(arg, ap);
    zq_check(format, &arg, list, 0);
    va_end(arg);

    zq::flush(list);
    int result = static_cast<int>(list->ret);
    int err = list->error;
    zq_clean_all(list);
    if (err != 0) {
        errno = err;
        return -1;
    }
    return result;
}

int zq_printf(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int result = zq_vprintf(format, ap);
    va_end(ap);
    return result;
}

} // extern "C"
