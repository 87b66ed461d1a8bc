// SPDX-License-Identifier: MIT
// Watch: the runner's one poll, over the descriptors of whatever it waits
// for (the pidfds of its own tests, or the pipes of its workers) and the
// stop signals' signalfd.
//
// The block is sized for the run's jobs, so every running test is watched
// through its descriptor however large -j is; it is mapped outside what a
// fork copies: the runner rewrites it at every wait while tests that share
// its other pages run.
#include "test/test_run.hpp"

#include <sys/mman.h>

namespace qk {

Watch::~Watch() {
    if (fds_ != nullptr) munmap(fds_, bytes_);
}

bool Watch::reserve(size_t count) {
    if (count <= cap_ && fds_ != nullptr) return true;
    size_t fd_bytes = (count + 1) * sizeof(pollfd);
    fd_bytes = (fd_bytes + alignof(size_t) - 1) / alignof(size_t) * alignof(size_t);
    size_t bytes = fd_bytes + (count + 1) * sizeof(size_t);
    void *map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return false;
    madvise(map, bytes, MADV_DONTFORK);
    if (fds_ != nullptr) munmap(fds_, bytes_);
    fds_ = static_cast<pollfd *>(map);
    owners_ = reinterpret_cast<size_t *>(static_cast<char *>(map) + fd_bytes);
    bytes_ = bytes;
    cap_ = count;
    used_ = 0;
    return true;
}

bool Watch::add(int fd, size_t owner) {
    if (used_ >= cap_ || fd < 0) return false;
    owners_[used_] = owner;
    fds_[used_++] = {fd, POLLIN, 0};
    return true;
}

int Watch::wait(int signal_fd, int wait_ms) {
    nfds_t nfds = used_;
    if (signal_fd >= 0 && fds_ != nullptr) fds_[nfds++] = {signal_fd, POLLIN, 0};
    int ready = fds_ != nullptr ? poll(fds_, nfds, wait_ms) : poll(nullptr, 0, wait_ms);
    // The signalfd is read only when poll saw it readable (or could not
    // tell): a read per wait that finds nothing costs a system call.
    stop_ready_ = signal_fd >= 0 && (ready < 0 || fds_ == nullptr || fds_[used_].revents != 0);
    if (ready < 0)
        for (size_t i = 0; i < used_; ++i)
            fds_[i].revents = 0;
    return ready;
}

} // namespace qk
