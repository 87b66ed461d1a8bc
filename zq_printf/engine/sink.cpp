// SPDX-License-Identifier: MIT
// The sink's slow paths and the descriptor drain.
#include "engine/sink.hpp"

#include <unistd.h>

namespace zq::engine {

bool flush(sink &s) {
    ZQ_DEBUG_ASSERT(s.used <= s.cap);
    if (failed(s)) {
        s.used = 0;
        return false;
    }
    if (s.used == 0) return true;
    int err = s.drain(s);
    if (err != 0) {
        s.used = 0;
        fail(s, err);
        return false;
    }
    ZQ_DEBUG_ASSERT(s.used == 0 && s.cap > 0);
    return true;
}

void store_bytes(sink &s, const char *p, size_t n) {
    while (n > 0 && !failed(s)) {
        if (s.used == s.cap && !flush(s)) return;
        size_t room = s.cap - s.used;
        size_t take = n < room ? n : room;
        std::memcpy(s.buf + s.used, p, take);
        s.used += take;
        p += take;
        n -= take;
    }
}

void store_fill(sink &s, char c, uint64_t n) {
    while (n > 0 && !failed(s)) {
        if (s.used == s.cap && !flush(s)) return;
        size_t room = s.cap - s.used;
        size_t take = n < room ? static_cast<size_t>(n) : room;
        // Counted before the fill, so that only s, c and n live across it: the
        // loop's frame stays small on the road to the drain.
        char *to = s.buf + s.used;
        s.used += take;
        n -= take;
        std::memset(to, c, take);
    }
}

void put_bytes_slow(sink &s, const char *p, size_t n) {
    if (reserve(s, n)) store_bytes(s, p, n);
}

int drain_fd(sink &s) {
    int fd = *static_cast<const int *>(s.ctx);
    const char *p = s.buf;
    size_t left = s.used;
    // The buffer is ready again before the first write (a failure empties
    // it too: see flush), so only fd, p and left live across the writes and
    // the frame under the deepest write of a call stays small.
    s.used = 0;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO; // a zero-byte write of a non-empty buffer: no progress
        p += n;
        left -= static_cast<size_t>(n);
    }
    return 0;
}

} // namespace zq::engine
