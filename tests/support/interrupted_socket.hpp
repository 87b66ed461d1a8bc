// SPDX-License-Identifier: MIT
// A stream socket with a small send buffer that a slow reader drains while
// a timer signal, whose handler does not restart system calls, keeps
// arriving in the writer: a write blocked after it has moved part of its
// bytes returns short, so the writer sees partial writes of any size (a
// pipe never takes a partial write of at most PIPE_BUF bytes).
//
// The writer and the reader are both child processes, so the test process
// keeps its own descriptors and signal dispositions, and every wait is
// bounded: the reader ends itself after a deadline (and with it the socket,
// so a blocked writer fails with EPIPE), and the parent kills a writer that
// has not ended by the same deadline. Nothing can hang.
#pragma once

#include "slow_reader.hpp"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <string>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zqtest {

struct InterruptedWrite {
    std::string got;  // every byte the reader received
    int result = 0;   // what the writing call returned
    int err = 0;      // errno after it
    int ticks = 0;    // timer signals that arrived during it
    std::string fail; // why the run itself failed; empty when it ran
};

namespace interrupted_socket_detail {

struct Shared {
    int result;
    int err;
    int ticks;
    int done;
};

inline volatile sig_atomic_t ticks = 0;

constexpr int kDeadlineSeconds = 60;

// The reader: copies the socket into the store, 512 bytes at a time with a
// pause after each, until the writer's end closes; gives up after the
// deadline (SIGALRM's default action ends it).
[[noreturn]] inline void read_slowly(int sock, int store) {
    alarm(kDeadlineSeconds);
    copy_slowly(sock, store, 20000);
}

// Waits for pid for at most the deadline, then kills it; returns its wait
// status, or -1 when it had to be killed.
inline int wait_bounded(pid_t pid) {
    const timespec step{0, 1000000};
    for (long k = 0; k < kDeadlineSeconds * 1000L; ++k) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return status;
        if (r < 0 && errno != EINTR) return -1;
        nanosleep(&step, nullptr);
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return -1;
}

} // namespace interrupted_socket_detail

// Runs write_fn(fd) in a writer child, fd the socket's end with a send
// buffer of 2 KiB (as small as the kernel allows), a reader child draining
// the other end slowly, and a 300 us timer without SA_RESTART in the writer.
template <class Fn> InterruptedWrite write_interrupted(Fn write_fn) {
    namespace d = interrupted_socket_detail;
    InterruptedWrite out;
    int sv[2];
    int store = memfd_create("zq-interrupted-socket", 0);
    void *area = mmap(nullptr, sizeof(d::Shared), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (store < 0 || area == MAP_FAILED || socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) {
        out.fail = "no socket pair, store or shared area";
        return out;
    }
    auto *shared = static_cast<d::Shared *>(area);
    *shared = {};
    int small = 2048;
    setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(sv[1], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);

    pid_t reader = fork();
    if (reader == 0) {
        close(sv[0]);
        d::read_slowly(sv[1], store);
    }
    close(sv[1]);
    pid_t writer = reader < 0 ? -1 : fork();
    if (writer == 0) {
        signal(SIGPIPE, SIG_IGN); // a reader gone is EPIPE, not the end
        struct sigaction on_alarm {};
        on_alarm.sa_handler = [](int) { d::ticks = d::ticks + 1; };
        sigemptyset(&on_alarm.sa_mask);
        on_alarm.sa_flags = 0; // no SA_RESTART: a blocked write returns short or fails with EINTR
        sigaction(SIGALRM, &on_alarm, nullptr);
        itimerval every{{0, 300}, {0, 300}};
        setitimer(ITIMER_REAL, &every, nullptr);
        errno = 0;
        int r = write_fn(sv[0]);
        int err = errno;
        itimerval off{};
        setitimer(ITIMER_REAL, &off, nullptr);
        shared->result = r;
        shared->err = err;
        shared->ticks = d::ticks;
        shared->done = 1;
        _exit(0);
    }
    close(sv[0]);
    int wstatus = writer < 0 ? -1 : d::wait_bounded(writer);
    int rstatus = reader < 0 ? -1 : d::wait_bounded(reader);
    if (reader < 0 || writer < 0)
        out.fail = "fork failed";
    else if (wstatus == -1 || !WIFEXITED(wstatus) || shared->done != 1)
        out.fail = "the writer hung or died (wait status " + std::to_string(wstatus) + ")";
    else if (rstatus == -1 || !WIFEXITED(rstatus) || WEXITSTATUS(rstatus) != 0)
        out.fail = "the reader failed (wait status " + std::to_string(rstatus) + ")";
    out.result = shared->result;
    out.err = shared->err;
    out.ticks = shared->ticks;
    off_t end = lseek(store, 0, SEEK_END);
    out.got.resize(end > 0 ? static_cast<size_t>(end) : 0);
    if (end > 0 && pread(store, out.got.data(), out.got.size(), 0) != end)
        out.fail = "short read of the reader's store";
    close(store);
    munmap(area, sizeof(d::Shared));
    return out;
}

} // namespace zqtest
