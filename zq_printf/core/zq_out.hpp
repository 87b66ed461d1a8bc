// Internal output layer of one zq_printf call.
//
// Every character a call produces goes through the call's buffer in its
// record and reaches the descriptor before the call returns. The first
// failure (a write error, memory running out, a count past INT_MAX) is kept
// in `list->error`; from then on output is dropped and the call returns -1.
#pragma once

#include "zq_printf.h"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace zq {

// Records the first failure of the call; later ones do not replace it.
inline void fail(t_data *list, int err) noexcept {
    if (list->error == 0) list->error = err;
}

inline bool failed(const t_data *list) noexcept {
    return list->error != 0;
}

// Checks, before anything of a field is written, that n more characters keep
// the call's count within INT_MAX; a field that cannot fit fails the call
// with EOVERFLOW and writes nothing.
bool will_fit(t_data *list, uint64_t n) noexcept;

// Writes the waiting bytes to the descriptor, retrying partial writes and
// EINTR. Returns false (and records the failure) when a write fails.
bool flush(t_data *list) noexcept;

// The general paths of the two appenders below: they stream through the
// buffer, flushing as it fills, and check the count.
bool out_bytes_slow(t_data *list, const char *s, size_t n) noexcept;
bool out_fill_slow(t_data *list, char c, int64_t n) noexcept;

// True when n more bytes fit the buffer and the count, on a sound call.
inline bool fits_now(const t_data *list, uint64_t n) noexcept {
    return list->error == 0 && n <= ZQ_BUF_SIZE - list->used &&
           n <= static_cast<uint64_t>(INT_MAX - list->ret);
}

// Copies n bytes. Short copies, the usual case for a field, take a few
// fixed-size moves (overlapping when n is not a power of two) instead of a
// call to memcpy.
inline void copy_bytes(char *dst, const char *src, size_t n) noexcept {
    if (n > 16) {
        std::memcpy(dst, src, n);
    } else if (n >= 8) {
        std::memcpy(dst, src, 8);
        std::memcpy(dst + n - 8, src + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(dst, src, 4);
        std::memcpy(dst + n - 4, src + n - 4, 4);
    } else if (n > 0) {
        dst[0] = src[0];
        dst[n / 2] = src[n / 2];
        dst[n - 1] = src[n - 1];
    }
}

// Appends n bytes and counts them into `ret`.
inline bool out_bytes(t_data *list, const char *s, size_t n) noexcept {
    if (!fits_now(list, n)) return out_bytes_slow(list, s, n);
    copy_bytes(list->buf + list->used, s, n);
    list->used += n;
    list->ret += static_cast<int64_t>(n);
    return true;
}

// Appends n copies of c without holding them all in memory at once.
inline bool out_fill(t_data *list, char c, int64_t n) noexcept {
    if (n <= 0) return list->error == 0;
    if (!fits_now(list, static_cast<uint64_t>(n))) return out_fill_slow(list, c, n);
    std::memset(list->buf + list->used, c, static_cast<size_t>(n));
    list->used += static_cast<size_t>(n);
    list->ret += n;
    return true;
}

inline bool out_char(t_data *list, char c) noexcept {
    return out_bytes(list, &c, 1);
}

// Owns a malloc'ed buffer for the span of a scope.
class heap_text {
  public:
    explicit heap_text(char *p = nullptr) noexcept : p_(p) {}
    heap_text(const heap_text &) = delete;
    heap_text &operator=(const heap_text &) = delete;
    ~heap_text() { std::free(p_); }
    char *get() const noexcept { return p_; }
    char *release() noexcept {
        char *p = p_;
        p_ = nullptr;
        return p;
    }
    void reset(char *p) noexcept {
        std::free(p_);
        p_ = p;
    }
    explicit operator bool() const noexcept { return p_ != nullptr; }

  private:
    char *p_;
};

} // namespace zq
