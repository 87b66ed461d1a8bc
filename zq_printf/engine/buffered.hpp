// SPDX-License-Identifier: MIT
// The buffered destinations' one road, shared by the descriptor, callback
// and heap entry points (entries.cpp) and the stream destination
// (stream.cpp): a buffer of ZQ_BUF_SIZE bytes on the call's stack, drained
// by the destination's own drain function.
#pragma once

#include "zq_printf.h"

#include "engine/format.hpp"
#include "engine/sink.hpp"

#include <cerrno>
#include <cstdarg>

namespace zq::engine {

// The result of a call that ran into s, as the entry points report it: the
// count, or -1 with errno.
inline int result_of(const sink &s) {
    if (s.error != 0) {
        errno = s.error;
        return -1;
    }
    return static_cast<int>(s.count);
}

// The end of a buffered call: what waits in the buffer goes out, and errno
// is put back as the call found it when the call succeeds (only a drain
// touches errno on the way: write retried after EINTR, a callback).
inline int end_buffered(sink &s, int saved_errno) {
    if (s.used > 0) {
        // What waits in the buffer is whole output from before a refused
        // field (a failed drain leaves nothing waiting): it still goes out.
        int err = s.error;
        s.error = 0;
        flush(s);
        if (err != 0) s.error = err;
    }
    if (s.error == 0) errno = saved_errno;
    return result_of(s);
}

// Runs the format from the arguments at *ap through a buffer of ZQ_BUF_SIZE
// bytes on the call's stack that drain empties into ctx. Inlined into each
// entry point, which copies the arguments, so that the buffer, the sink and
// that copy share the entry's one frame, and only the saved errno lives
// across the engine: a call from a signal handler needs the buffer and
// little more above the engine's frames.
[[gnu::always_inline]] inline int run_buffered(drain_fn drain, void *ctx, const char *fmt,
                                               va_list *ap) {
    if (fmt == nullptr) {
        errno = EINVAL;
        return -1;
    }
    int saved_errno = errno;
    char buf[ZQ_BUF_SIZE];
    sink s;
    s.buf = buf;
    s.cap = sizeof buf;
    s.drain = drain;
    s.ctx = ctx;
    s.whole = fmt;
    format(s, fmt, ap, format_positional_in_buffer);
    return end_buffered(s, saved_errno);
}

} // namespace zq::engine
