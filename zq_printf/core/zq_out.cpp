// The call buffer: appending, padding and flushing to the descriptor.
#include "core/zq_out.hpp"

#include <algorithm>
#include <climits>
#include <cstring>
#include <unistd.h>

namespace zq {

// The buffer is emptied before the outcome is known, so bytes waiting when a call fails are
// dropped, not sent again.
bool flush(t_data *list) noexcept {
    const char *p = list->buf;
    size_t left = list->used;
    list->used = 0;
    if (failed(list)) return false;
    if (left == 0) return true;
    if (list->drain != nullptr) {
        int stop = list->drain(list, p, left);
        if (stop != 0) {
            // A positive drain result becomes the call's errno, while a negative one carries no
            // code and becomes ECANCELED.
            fail(list, stop > 0 ? stop : ECANCELED);
            return false;
        }
        return true;
    }
    while (left > 0) {
        ssize_t n = ::write(list->fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(list, errno);
            return false;
        }
        if (n == 0) { // a zero-byte write of a non-empty buffer: no progress is possible
            fail(list, EIO);
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Counts nothing itself. The subtraction cannot go negative while ret stays within INT_MAX: at ret
// 2147483640, n = 7 fits and n = 8 fails.
bool will_fit(t_data *list, uint64_t n) noexcept {
    if (failed(list)) return false;
    if (n > static_cast<uint64_t>(INT_MAX - list->ret)) {
        fail(list, EOVERFLOW);
        return false;
    }
    return true;
}

// Counts n more characters into the call's result.
static bool reserve_count(t_data *list, uint64_t n) noexcept {
    if (!will_fit(list, n)) return false;
    list->ret += static_cast<int64_t>(n);
    return true;
}

// The whole length is counted first, so text that would pass the limit is refused before a byte is
// copied.
bool out_bytes_slow(t_data *list, const char *s, size_t n) noexcept {
    if (!reserve_count(list, n)) return false;
    while (n > 0) {
        // Flushes only when another byte needs room, so a buffer filled exactly waits for the next
        // append or the final flush in run.
        if (list->used == ZQ_BUF_SIZE && !flush(list)) return false;
        size_t take = std::min(n, ZQ_BUF_SIZE - list->used);
        std::memcpy(list->buf + list->used, s, take);
        list->used += take;
        s += take;
        n -= take;
    }
    return true;
}

bool out_fill_slow(t_data *list, char c, int64_t n) noexcept {
    if (n <= 0) return !failed(list);
    if (!reserve_count(list, static_cast<uint64_t>(n))) return false;
    uint64_t left = static_cast<uint64_t>(n);
    while (left > 0) {
        if (list->used == ZQ_BUF_SIZE && !flush(list)) return false;
        // The minimum is taken in 64 bits, so a large fill is not truncated before it is compared
        // with the free space.
        size_t take = static_cast<size_t>(std::min<uint64_t>(left, ZQ_BUF_SIZE - list->used));
        std::memset(list->buf + list->used, c, take);
        list->used += take;
        left -= take;
    }
    return true;
}

} // namespace zq
