// SPDX-License-Identifier: MIT
// The sink: where every destination's output goes.
//
// A sink is a buffer, the count of characters produced so far, the first
// error, and a drain function that empties a full buffer (to a descriptor, a
// callback, a heap text, or into nothing once a caller's string is full).
// The first failure is kept in `error`; from then on output is dropped. The
// count never passes INT_MAX: a piece of output that would pass it fails the
// call with EOVERFLOW before any of it is stored.
#pragma once

#include "engine/debug.hpp"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zq::engine {

struct sink;

// Empties s.buf[0, s.used): returns 0 and leaves the buffer ready to be
// filled (used == 0, and possibly another buf and cap), or returns the errno
// of a failure. It is never called with an empty buffer.
using drain_fn = int (*)(sink &s);

struct sink {
    char *buf = nullptr;
    size_t cap = 0;
    size_t used = 0;
    int64_t count = 0; // characters produced, stored or drained
    int error = 0;     // errno of the first failure; 0 while sound
    drain_fn drain = nullptr;
    void *ctx = nullptr;
    const char *whole = nullptr; // the call's format, from its start
};

inline void fail(sink &s, int err) {
    if (s.error == 0) s.error = err;
}

inline bool failed(const sink &s) {
    return s.error != 0;
}

// Hands the buffered bytes to the drain. False (and the failure kept) when
// the drain fails or the call had failed before.
bool flush(sink &s);

// Counts n more characters into the call, or fails it with EOVERFLOW when
// they would take the count past INT_MAX. Nothing is stored.
inline bool reserve(sink &s, uint64_t n) {
    if (failed(s)) return false;
    if (n > static_cast<uint64_t>(INT_MAX - s.count)) {
        fail(s, EOVERFLOW);
        return false;
    }
    s.count += static_cast<int64_t>(n);
    return true;
}

// The general path of put_bytes below, for output that is not counted yet
// and may need the buffer drained on the way.
void put_bytes_slow(sink &s, const char *p, size_t n);

// True when n more bytes fit the buffer and the count, on a sound call.
inline bool fits_now(const sink &s, uint64_t n) {
    return s.error == 0 && n <= s.cap - s.used && n <= static_cast<uint64_t>(INT_MAX - s.count);
}

// Copies n bytes; short copies, the usual case for a field, take a few
// fixed-size moves instead of a call to memcpy.
inline void copy_bytes(char *dst, const char *src, size_t n) {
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

// Appends n bytes, counted.
inline void put_bytes(sink &s, const char *p, size_t n) {
    if (!fits_now(s, n)) return put_bytes_slow(s, p, n);
    copy_bytes(s.buf + s.used, p, n);
    s.used += n;
    s.count += static_cast<int64_t>(n);
}

inline void put_char(sink &s, char c) {
    put_bytes(s, &c, 1);
}

// Appenders for output already counted with reserve(): they only store,
// draining as the buffer fills.
void store_bytes(sink &s, const char *p, size_t n);
void store_fill(sink &s, char c, uint64_t n);

// ---- Destinations ----

// Descriptor output: writes the buffer, retrying partial writes and EINTR.
// ctx points at the int descriptor.
int drain_fd(sink &s);

} // namespace zq::engine
