// SPDX-License-Identifier: MIT
// The entry points: each sets up a sink for its destination and runs the
// one formatting road. Only the descriptor and callback destinations keep a
// buffer (ZQ_BUF_SIZE bytes on the call's stack); a string destination is
// written in place. Nothing but zq_asprintf's result is allocated.
#include "zq_printf.h"

#include "engine/buffered.hpp"
#include "engine/convert.hpp"
#include "engine/digits.hpp"
#include "engine/format.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace zq::engine {
namespace {

// Runs the format into a string destination's sink; `whole` is the start
// of the caller's format (fmt is where the short road stopped).
int run_from(sink &s, const char *fmt, va_list *ap, const char *whole) {
    if (fmt == nullptr) {
        errno = EINVAL;
        return -1;
    }
    s.whole = whole;
    format(s, fmt, ap);
    return result_of(s);
}

// ---- A caller's string: stored in place; once it is full the rest is
// counted and dropped through a small scratch area.
struct string_dest {
    char *user;    // null while only measuring
    size_t stored; // characters kept in user
    char scratch[64];
};

int drain_string(sink &s) {
    auto *dest = static_cast<string_dest *>(s.ctx);
    if (s.buf != dest->scratch) { // the caller's buffer is full
        dest->stored = s.used;
        s.buf = dest->scratch;
        s.cap = sizeof dest->scratch;
    }
    s.used = 0;
    return 0;
}

// The string destination's general road, from format position fmt with
// the first `used` characters of the output already in buf (the short
// road's): the engine with a sink on the caller's buffer.
[[gnu::noinline]] int snprintf_general(char *buf, size_t size, const char *fmt, size_t used,
                                       va_list *ap, const char *whole) {
    string_dest dest;
    dest.user = size > 1 ? buf : nullptr;
    dest.stored = 0;
    sink s;
    s.buf = dest.user != nullptr ? buf : dest.scratch;
    s.cap = dest.user != nullptr ? size - 1 : sizeof dest.scratch;
    s.used = used;
    s.count = static_cast<int64_t>(used);
    s.drain = drain_string;
    s.ctx = &dest;
    int result = run_from(s, fmt, ap, whole);
    if (s.buf == buf && buf != nullptr) dest.stored = s.used;
    if (size != 0) buf[dest.stored] = '\0';
    return result;
}

// The short road of a string destination, for the formats most calls
// have: ordinary text and bare "%d", "%i" and "%u" go straight into buf
// (room for cap characters) while they surely fit, with no sink, no field
// and no call. It stops at anything else (another directive, "%%", output
// that might not fit): fmt is then where it stopped, used the characters
// written and *ap past the arguments taken, so the general road carries
// on from there. True when it reached the end of the format.
inline bool short_road(char *buf, size_t cap, const char *&fmt, size_t &used, va_list *ap) {
    constexpr size_t kLongestInt = 11; // "-2147483648"
    const char *p = fmt;
    for (;;) {
        const char *stop = p;
        while (*stop != '\0' && *stop != '%')
            ++stop;
        auto n = static_cast<size_t>(stop - p);
        if (n != 0) {
            if (n > cap - used) break;
            copy_bytes(buf + used, p, n);
            used += n;
            p = stop;
        }
        if (*p == '\0') {
            fmt = p;
            return true;
        }
        char c = p[1];
        bool is_signed = c == 'd' || c == 'i';
        if ((!is_signed && c != 'u') || cap - used < kLongestInt) break;
        unsigned mag;
        bool negative = false;
        if (is_signed) {
            auto v = static_cast<int>(fetch(arg_kind::int_, ap).i);
            negative = v < 0;
            mag = negative ? 0 - static_cast<unsigned>(v) : static_cast<unsigned>(v);
        } else {
            mag = static_cast<unsigned>(fetch(arg_kind::uint_, ap).u);
        }
        char *out = buf + used;
        *out = '-';
        used += put_decimal32(out + negative, mag) + negative;
        p += 2;
    }
    fmt = p;
    return false;
}

// zq_snprintf and zq_vsnprintf: the short road while it lasts, then the
// general road for the rest.
inline int snprintf_road(char *buf, size_t size, const char *fmt, va_list *ap) {
    if (buf == nullptr && size != 0) {
        errno = EINVAL;
        return -1;
    }
    size_t used = 0;
    const char *whole = fmt;
    if (fmt != nullptr && size > 1) {
        // The count must stay within an int: the general road checks it.
        size_t cap = size - 1 < size_t{INT_MAX} ? size - 1 : size_t{INT_MAX};
        if (short_road(buf, cap, fmt, used, ap)) {
            buf[used] = '\0';
            return static_cast<int>(used);
        }
    }
    return snprintf_general(buf, size, fmt, used, ap, whole);
}

// ---- A new heap text: the call buffer drains into a block that grows.
struct heap_dest {
    char *text;
    size_t size;
    size_t cap;
};

int drain_heap(sink &s) {
    auto *dest = static_cast<heap_dest *>(s.ctx);
    size_t need = dest->size + s.used + 1; // and the terminator
    if (need > dest->cap) {
        // a buffer drained before it is full is the call's last: exact size
        size_t cap = need;
        if (s.used == s.cap) cap = need < SIZE_MAX / 2 ? 2 * need : need;
        auto *grown = static_cast<char *>(std::realloc(dest->text, cap));
        if (grown == nullptr) return ENOMEM;
        dest->text = grown;
        dest->cap = cap;
    }
    std::memcpy(dest->text + dest->size, s.buf, s.used);
    dest->size += s.used;
    s.used = 0;
    return 0;
}

// ---- A callback.
struct callback_dest {
    zq_sink_fn fn;
    void *ctx;
};

int drain_callback(sink &s) {
    auto *dest = static_cast<callback_dest *>(s.ctx);
    int r = dest->fn(dest->ctx, s.buf, s.used);
    if (r != 0) return r > 0 ? r : ECANCELED;
    s.used = 0;
    return 0;
}

} // namespace
} // namespace zq::engine

using namespace zq::engine;

extern "C" {

int zq_vdprintf(int fd, const char *format, va_list ap) {
    va_list arg;
    va_copy(arg, ap);
    int result = run_buffered(drain_fd, &fd, format, &arg);
    va_end(arg);
    return result;
}

int zq_dprintf(int fd, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int result = zq_vdprintf(fd, format, ap);
    va_end(ap);
    return result;
}

int zq_vprintf(const char *format, va_list ap) {
    return zq_vdprintf(1, format, ap);
}

int zq_printf(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int result = zq_vdprintf(1, format, ap);
    va_end(ap);
    return result;
}

int zq_vsnprintf(char *buf, size_t size, const char *format, va_list ap) {
    va_list arg;
    va_copy(arg, ap);
    int result = snprintf_road(buf, size, format, &arg);
    va_end(arg);
    return result;
}

int zq_snprintf(char *buf, size_t size, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int result = snprintf_road(buf, size, format, &ap);
    va_end(ap);
    return result;
}

int zq_vasprintf(char **out, const char *format, va_list ap) {
    if (out == nullptr) {
        errno = EINVAL;
        return -1;
    }
    *out = nullptr;
    heap_dest dest{nullptr, 0, 0};
    va_list arg;
    va_copy(arg, ap);
    int result = run_buffered(drain_heap, &dest, format, &arg);
    va_end(arg);
    if (result >= 0 && dest.text == nullptr) { // the empty text
        dest.text = static_cast<char *>(std::malloc(1));
        if (dest.text == nullptr) {
            errno = ENOMEM;
            result = -1;
        }
    }
    if (result < 0) {
        std::free(dest.text);
        return -1;
    }
    dest.text[dest.size] = '\0';
    *out = dest.text;
    return result;
}

int zq_asprintf(char **out, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int result = zq_vasprintf(out, format, ap);
    va_end(ap);
    return result;
}

int zq_vcbprintf(zq_sink_fn fn, void *ctx, const char *format, va_list ap) {
    if (fn == nullptr) {
        errno = EINVAL;
        return -1;
    }
    callback_dest dest{fn, ctx};
    va_list arg;
    va_copy(arg, ap);
    int result = run_buffered(drain_callback, &dest, format, &arg);
    va_end(arg);
    return result;
}

int zq_cbprintf(zq_sink_fn fn, void *ctx, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int result = zq_vcbprintf(fn, ctx, format, ap);
    va_end(ap);
    return result;
}

} // extern "C"
