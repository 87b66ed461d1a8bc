// SPDX-License-Identifier: MIT
// The stream destination: zq_fprintf and zq_vfprintf. The call holds the
// stream's lock (flockfile) from the first byte to the last and hands its
// output to the stream's own buffer, so it keeps its place among the C
// library's calls on the same stream and makes no system call of its own:
// the stream writes when its buffering says so. Unlike the descriptor
// destinations these take a lock and call into stdio, so they are not
// async-signal-safe.
#include "zq_printf.h"

#include "engine/buffered.hpp"
#include "engine/sink.hpp"

#include <cerrno>
#include <cstdio>

namespace zq::engine {
namespace {

// The unlocked calls where the C library has them (the lock is held for the
// whole call); elsewhere the locking ones, whose lock is recursive.
inline size_t put_to_stream(const char *p, size_t n, FILE *f) {
#if defined(__GLIBC__)
    return ::fwrite_unlocked(p, 1, n, f);
#else
    return std::fwrite(p, 1, n, f);
#endif
}

inline bool stream_error(FILE *f) {
#if defined(__GLIBC__)
    return ::ferror_unlocked(f) != 0;
#else
    return std::ferror(f) != 0;
#endif
}

// Hands the buffered bytes to the stream. The stream failed when it took
// fewer bytes, or when its error flag came on during the write (a stream
// may count bytes it could not write as taken: an unbuffered cookie stream
// whose write returned -1). The errno is the stream's, or EIO when it set
// none (a stream of the other orientation, a cookie that gave no cause).
int drain_stream(sink &s) {
    auto *f = static_cast<FILE *>(s.ctx);
    size_t n = s.used;
    s.used = 0;
    bool had_error = stream_error(f);
    errno = 0;
    if (put_to_stream(s.buf, n, f) == n && (had_error || !stream_error(f))) return 0;
    return errno != 0 ? errno : EIO;
}

// Runs the format through the buffered destinations' road, draining into f,
// under f's lock.
int run_stream(FILE *f, const char *fmt, va_list *ap) {
    if (f == nullptr) {
        errno = EINVAL;
        return -1;
    }
    ::flockfile(f);
    int result = run_buffered(drain_stream, f, fmt, ap);
    ::funlockfile(f);
    return result;
}

} // namespace
} // namespace zq::engine

extern "C" {

int zq_vfprintf(FILE *stream, const char *format, va_list ap) {
    va_list arg;
    va_copy(arg, ap);
    int result = zq::engine::run_stream(stream, format, &arg);
    va_end(arg);
    return result;
}

int zq_fprintf(FILE *stream, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int result = zq::engine::run_stream(stream, format, &ap);
    va_end(ap);
    return result;
}

} // extern "C"
