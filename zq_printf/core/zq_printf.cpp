// Entry points and the scanner: ordinary text is copied in runs, "%%" is
// printed directly, and every other "%" starts a directive.
//
// One call owns one record with its output buffer, both on the call's own
// stack frame; everything the call produces is written to descriptor 1
// before it returns.
#include "core/zq_out.hpp"

#include <cerrno>
#include <climits>

namespace {

// Positions are 32-bit; a format long enough to reach the limit cannot be
// printed with a count that fits an int anyway.
constexpr int32_t kLastIndex = INT32_MAX - 8;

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

namespace zq {

// Runs one call on a record whose output state (fd, drain) the caller set.
// The record's buffer lives on this frame. errno is left as it was when the
// call succeeds.
int run(t_data *list, const char *format, va_list ap) {
    if (format == nullptr) {
        errno = EINVAL;
        return -1;
    }
    int saved_errno = errno;
    char buf[ZQ_BUF_SIZE];
    list->ret = 0;
    list->error = 0;
    list->used = 0;
    list->buf = buf;
    zq_clean_list(list);

    va_list arg;
    va_copy(arg, ap);
    zq_check(format, &arg, list, 0);
    va_end(arg);

    flush(list);
    list->buf = nullptr;
    if (list->error != 0) {
        errno = list->error;
        return -1;
    }
    errno = saved_errno;
    return static_cast<int>(list->ret);
}

} // namespace zq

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

int zq_vprintf(const char *format, va_list ap) {
    return zq_vdprintf(1, format, ap);
}

int zq_printf(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int result = zq_vprintf(format, ap);
    va_end(ap);
    return result;
}

} // extern "C"
