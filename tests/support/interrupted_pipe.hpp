// SPDX-License-Identifier: MIT
// A pipe of the smallest size that a slow reader drains while a timer signal,
// whose handler does not restart system calls, keeps arriving: every blocked
// write into it fails with EINTR or returns short.
//
// The reader is a child process, not a thread: the test process stays
// single-threaded, so nothing can end it on a thread left unjoined, and the
// signal handler always runs in the writer. (Under qemu-user for i386 a
// thread that returns from a signal handler gets the thread pointer of the
// newest thread, since the emulator reloads it from one descriptor table
// shared by all threads; a reader thread made the writer's C library take the
// reader's thread data for its own.)
#pragma once

#include "slow_reader.hpp"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zqtest {

class InterruptedPipe {
  public:
    InterruptedPipe() = default;
    InterruptedPipe(const InterruptedPipe &) = delete;
    InterruptedPipe &operator=(const InterruptedPipe &) = delete;
    ~InterruptedPipe() {
        stop();
        if (store_ >= 0) close(store_);
    }

    // Makes the pipe, starts the reader and the timer; false if the pipe,
    // the reader's store or the reader cannot be made.
    bool start() {
        store_ = memfd_create("zq-interrupted-pipe", 0);
        if (store_ < 0 || pipe(p_) != 0) return false;
        fcntl(p_[1], F_SETPIPE_SZ, 4096);
        reader_ = fork();
        if (reader_ < 0) return false;
        if (reader_ == 0) read_slowly(); // does not return
        close(p_[0]);
        p_[0] = -1;
        struct sigaction on_alarm {};
        on_alarm.sa_handler = [](int) { ticks_ = ticks_ + 1; };
        sigemptyset(&on_alarm.sa_mask);
        on_alarm.sa_flags = 0; // no SA_RESTART: a blocked write fails with EINTR
        sigaction(SIGALRM, &on_alarm, &old_);
        timing_ = true;
        ticks_ = 0;
        itimerval every{{0, 200}, {0, 200}};
        setitimer(ITIMER_REAL, &every, nullptr);
        return true;
    }

    // Stops the timer and the reader; returns what the pipe carried, or a
    // text saying why the reader failed.
    std::string finish() {
        int status = stop();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return "<the reader failed, wait status " + std::to_string(status) + ">";
        std::string got;
        off_t end = lseek(store_, 0, SEEK_END);
        got.resize(end > 0 ? static_cast<size_t>(end) : 0);
        if (end > 0 && pread(store_, got.data(), got.size(), 0) != end)
            got = "<short read of the reader's store>";
        return got;
    }

    int writer() const { return p_[1]; }
    // The timer signals that have arrived since start.
    int ticks() const { return ticks_; }

  private:
    // The child: copies the pipe into the store, 512 bytes at a time with a
    // pause after each, until the writer closes its end.
    [[noreturn]] void read_slowly() {
        close(p_[1]);
        copy_slowly(p_[0], store_, 50000);
    }

    // Stops the timer, closes the writer's end and waits for the reader;
    // returns its wait status (-1 if there was none). Safe to repeat.
    int stop() {
        if (timing_) {
            itimerval off{};
            setitimer(ITIMER_REAL, &off, nullptr);
            sigaction(SIGALRM, &old_, nullptr);
            timing_ = false;
        }
        for (int &fd : p_) {
            if (fd >= 0) close(fd);
            fd = -1;
        }
        if (reader_ > 0) {
            while (waitpid(reader_, &status_, 0) < 0 && errno == EINTR) {
            }
            reader_ = -1;
        }
        return status_;
    }

    static inline volatile sig_atomic_t ticks_ = 0;
    struct sigaction old_ {};
    bool timing_ = false;
    int p_[2] = {-1, -1};
    int store_ = -1;
    pid_t reader_ = -1;
    int status_ = -1;
};

} // namespace zqtest
