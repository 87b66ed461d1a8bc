// SPDX-License-Identifier: MIT
// A reader process's loop for the interrupted-write tests: copies `from`
// into `store`, 512 bytes at a time with a pause of pause_ns after each, so
// the writer meets a full buffer again and again, until the writer's end
// closes.
#pragma once

#include <cerrno>
#include <ctime>
#include <unistd.h>

namespace zqtest {

[[noreturn]] inline void copy_slowly(int from, int store, long pause_ns) {
    char chunk[512];
    const timespec pause{0, pause_ns};
    for (;;) {
        ssize_t n = read(from, chunk, sizeof chunk);
        if (n == 0) _exit(0);
        if (n < 0) {
            if (errno == EINTR) continue;
            _exit(1);
        }
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(store, chunk + done, static_cast<size_t>(n - done));
            if (w < 0 && errno != EINTR) _exit(2);
            if (w > 0) done += w;
        }
        nanosleep(&pause, nullptr);
    }
}

} // namespace zqtest
