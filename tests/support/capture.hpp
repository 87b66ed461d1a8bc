// SPDX-License-Identifier: MIT
// Captures what a piece of code writes to file descriptor 1: every byte,
// NULs included, together with the call's result and errno.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace zqtest {

struct Captured {
    std::string out;
    int result = 0;
    int err = 0;
};

// Runs fn with descriptor 1 pointing at a fresh in-memory file.
template <class Fn> Captured capture_stdout(Fn &&fn) {
    std::fflush(stdout);
    int file = memfd_create("zq-capture", MFD_CLOEXEC);
    if (file < 0) throw std::runtime_error("memfd_create failed");
    int saved = dup(1);
    dup2(file, 1);
    errno = 0;
    Captured c;
    c.result = std::forward<Fn>(fn)();
    c.err = errno;
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    off_t size = lseek(file, 0, SEEK_END);
    c.out.resize(static_cast<size_t>(size));
    if (size > 0 && pread(file, c.out.data(), c.out.size(), 0) != size)
        throw std::runtime_error("short read of captured output");
    close(file);
    return c;
}

// Runs fn with descriptor 1 replaced by `fd` (which the caller keeps).
template <class Fn> std::pair<int, int> with_stdout_fd(int fd, Fn &&fn) {
    std::fflush(stdout);
    int saved = dup(1);
    if (fd >= 0)
        dup2(fd, 1);
    else
        close(1);
    errno = 0;
    int result = std::forward<Fn>(fn)();
    int err = errno;
    dup2(saved, 1);
    close(saved);
    return {result, err};
}

// Runs fn(fd) with fd the write end of a pipe whose read end is closed and
// SIGPIPE ignored, so a write fails with EPIPE instead of ending the process;
// restores SIGPIPE's disposition and closes fd after.
template <class Fn> auto with_pipe_without_reader(Fn &&fn) {
    int p[2];
    if (pipe(p) != 0) throw std::runtime_error("pipe failed");
    close(p[0]);
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old);
    auto result = std::forward<Fn>(fn)(p[1]);
    sigaction(SIGPIPE, &old, nullptr);
    close(p[1]);
    return result;
}

} // namespace zqtest

// Captures one zq_printf call: ZQ_CAPTURE("%d", 42).out == "42".
#define ZQ_CAPTURE(...) ::zqtest::capture_stdout([&] { return zq_printf(__VA_ARGS__); })
