// The destinations: a descriptor, a caller's buffer, a new heap string and a
// callback. Each sets the record's drain and runs the one formatting road.
#include "core/zq_out.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace zq {
// Defined in zq_printf.cpp, so a signature change must be made in both places. It works on its own
// copy of ap, which leaves va_end to whoever started the list.
int run(t_data *list, const char *format, va_list ap);
} // namespace zq

namespace {

// Until the terminator is written, stored + room stays at size - 1, which keeps one byte free for
// it.
struct string_out {
    char *buf;
    size_t room; // characters that may still be stored (size - 1 at first)
    size_t stored;
};

// Reports success even when text is cut, so the call goes on counting. With size 4 and "hello",
// room is 3, "hel" is stored and the call still returns 5.
int drain_string(t_data *list, const char *data, size_t len) {
    auto *out = static_cast<string_out *>(list->drain_ctx);
    size_t take = len < out->room ? len : out->room;
    // With size 0 the buffer may be null; room is then 0 and the copy is skipped.
    if (take != 0) std::memcpy(out->buf + out->stored, data, take);
    out->stored += take;
    out->room -= take;
    return 0;
}

// A cap of 0 means nothing has been drained yet; zq_vasprintf relies on that to spot an empty
// result.
struct heap_out {
    char *text;
    size_t size;
    size_t cap;
};

int drain_heap(t_data *list, const char *data, size_t len) {
    auto *out = static_cast<heap_out *>(list->drain_ctx);
    // Equality also grows the block, because the terminator needs a byte: cap 8, size 5 and len 3
    // would fill it exactly.
    if (out->cap - out->size <= len) {
        size_t cap = out->cap != 0 ? out->cap : ZQ_BUF_SIZE;
        while (cap - out->size <= len) {
            if (cap > SIZE_MAX / 2) return ENOMEM;
            cap *= 2;
        }
        // The old block stays in out->text if realloc fails, so zq_vasprintf can still free it.
        auto *grown = static_cast<char *>(std::realloc(out->text, cap));
        if (grown == nullptr) return ENOMEM;
        out->text = grown;
        out->cap = cap;
    }
    std::memcpy(out->text + out->size, data, len);
    out->size += len;
    return 0;
}

struct callback_out {
    zq_sink_fn sink;
    void *ctx;
};

int drain_callback(t_data *list, const char *data, size_t len) {
    auto *out = static_cast<callback_out *>(list->drain_ctx);
    return out->sink(out->ctx, data, len);
}

// The record keeps only a pointer to ctx, so the caller's state must outlive the run. With a drain
// set, flush never uses fd.
t_data record_for(int fd, int (*drain)(t_data *, const char *, size_t), void *ctx) {
    t_data record{};
    record.fd = fd;
    record.drain = drain;
    record.drain_ctx = ctx;
    return record;
}

} // namespace

extern "C" {

int zq_vdprintf(int fd, const char *format, va_list ap) {
    t_data record = record_for(fd, nullptr, nullptr);
    return zq::run(&record, format, ap);
}

int zq_dprintf(int fd, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int result = zq_vdprintf(fd, format, ap);
    va_end(ap);
    return result;
}

int zq_vsnprintf(char *buf, size_t size, const char *format, va_list ap) {
    if (buf == nullptr && size != 0) {
        errno = EINVAL;
        return -1;
    }
    string_out out{buf, size != 0 ? size - 1 : 0, 0};
    t_data record = record_for(-1, drain_string, &out);
    int result = zq::run(&record, format, ap);
    // Runs after a failed call too, ending whatever text had been stored.
    if (size != 0) buf[out.stored] = '\0';
    return result;
}

int zq_snprintf(char *buf, size_t size, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int result = zq_vsnprintf(buf, size, format, ap);
    va_end(ap);
    return result;
}

int zq_vasprintf(char **out, const char *format, va_list ap) {
    if (out == nullptr) {
        errno = EINVAL;
        return -1;
    }
    *out = nullptr;
    heap_out text{nullptr, 0, 0};
    t_data record = record_for(-1, drain_heap, &text);
    int result = zq::run(&record, format, ap);
    if (result >= 0 && text.cap == 0) { // nothing drained: the empty text
        text.text = static_cast<char *>(std::malloc(1));
        if (text.text == nullptr) {
            errno = ENOMEM;
            return -1;
        }
    }
    // On failure the partial text is freed and *out stays null, so the caller owns a string only
    // on success.
    if (result < 0) {
        std::free(text.text);
        return -1;
    }
    text.text[text.size] = '\0';
    *out = text.text;
    return result;
}

int zq_asprintf(char **out, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int result = zq_vasprintf(out, format, ap);
    va_end(ap);
    return result;
}

int zq_vcbprintf(zq_sink_fn sink, void *ctx, const char *format, va_list ap) {
    if (sink == nullptr) {
        errno = EINVAL;
        return -1;
    }
    callback_out out{sink, ctx};
    t_data record = record_for(-1, drain_callback, &out);
    return zq::run(&record, format, ap);
}

int zq_cbprintf(zq_sink_fn sink, void *ctx, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int result = zq_vcbprintf(sink, ctx, format, ap);
    va_end(ap);
    return result;
}

} // extern "C"
