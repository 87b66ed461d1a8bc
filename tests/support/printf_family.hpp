// SPDX-License-Identifier: MIT
// One C-variadic call site in front of every v-form of the printf family:
// a table row passes its arguments once, each in its own C type, and the
// test picks the destination (a string buffer, a descriptor, a sink, a
// malloc'ed text, descriptor 1, a stdio stream, or the C library's vsnprintf
// as the reference). Everything here is async-signal-safe apart from the C
// library's vsnprintf and the stream destination, so the same rows run
// inside signal handlers.
#pragma once

#include "zq_printf.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace zqtest {

using SinkFn = int (*)(void *ctx, const char *data, size_t len);

struct Printer {
    int (*fn)(void *ctx, const char *fmt, va_list ap);
    void *ctx;

    int operator()(const char *fmt, ...) const {
        va_list ap;
        va_start(ap, fmt);
        int r = fn(ctx, fmt, ap);
        va_end(ap);
        return r;
    }
};

// The destinations. Each keeps its state in a small struct the caller owns.
struct Buffer {
    char *buf;
    size_t size;
};
struct Descriptor {
    int fd;
};
struct Sink {
    SinkFn sink;
    void *ctx;
};
struct Stream {
    FILE *file;
};
struct Heap {
    char *text = nullptr; // zq_asprintf's result; the caller frees it
};
// A fixed store that append_to_area fills for a callback destination: a
// chunk that does not fit is refused (the callback returns -1). Nothing is
// allocated, so it serves inside signal handlers.
struct Area {
    char *data = nullptr;
    size_t size = 0;
    size_t used = 0;
};
inline int append_to_area(void *ctx, const char *data, size_t len) {
    auto &a = *static_cast<Area *>(ctx);
    if (len > a.size - a.used) return -1;
    std::memcpy(a.data + a.used, data, len);
    a.used += len;
    return 0;
}

inline Printer to_buffer(Buffer &b) {
    return {[](void *c, const char *f, va_list ap) {
                auto *b = static_cast<Buffer *>(c);
                return zq_vsnprintf(b->buf, b->size, f, ap);
            },
            &b};
}
inline Printer to_libc_buffer(Buffer &b) {
    return {[](void *c, const char *f, va_list ap) {
                auto *b = static_cast<Buffer *>(c);
                return std::vsnprintf(b->buf, b->size, f, ap);
            },
            &b};
}
inline Printer to_descriptor(Descriptor &d) {
    return {[](void *c, const char *f, va_list ap) {
                return zq_vdprintf(static_cast<Descriptor *>(c)->fd, f, ap);
            },
            &d};
}
inline Printer to_stream(Stream &s) {
    return {[](void *c, const char *f, va_list ap) {
                return zq_vfprintf(static_cast<Stream *>(c)->file, f, ap);
            },
            &s};
}
inline Printer to_sink(Sink &s) {
    return {[](void *c, const char *f, va_list ap) {
                auto *s = static_cast<Sink *>(c);
                return zq_vcbprintf(s->sink, s->ctx, f, ap);
            },
            &s};
}
inline Printer to_heap(Heap &h) {
    return {[](void *c, const char *f, va_list ap) {
                return zq_vasprintf(&static_cast<Heap *>(c)->text, f, ap);
            },
            &h};
}
inline Printer to_stdout() {
    return {[](void *, const char *f, va_list ap) { return zq_vprintf(f, ap); }, nullptr};
}

} // namespace zqtest
