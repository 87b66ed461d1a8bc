// A pipe of the smallest size that a slow reader thread drains while a timer
// signal, whose handler does not restart system calls, keeps arriving: every
// blocked write into it fails with EINTR or returns short.
#pragma once

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace zqtest {

class InterruptedPipe {
  public:
    // Makes the pipe, starts the reader and the timer; false if the pipe
    // cannot be made.
    bool start() {
        if (pipe(p_) != 0) return false;
        fcntl(p_[1], F_SETPIPE_SZ, 4096);
        struct sigaction on_alarm {};
        on_alarm.sa_handler = [](int) { ticks_ = ticks_ + 1; };
        sigemptyset(&on_alarm.sa_mask);
        on_alarm.sa_flags = 0; // no SA_RESTART: a blocked write fails with EINTR
        sigaction(SIGALRM, &on_alarm, &old_);
        reader_ = std::thread([this] {
            sigset_t block;
            sigemptyset(&block);
            sigaddset(&block, SIGALRM);
            pthread_sigmask(SIG_BLOCK, &block, nullptr); // the writer takes the signals
            char chunk[512];
            ssize_t n;
            while ((n = read(p_[0], chunk, sizeof chunk)) > 0) {
                got_.append(chunk, static_cast<size_t>(n));
                usleep(50);
            }
        });
        ticks_ = 0;
        itimerval every{{0, 200}, {0, 200}};
        setitimer(ITIMER_REAL, &every, nullptr);
        return true;
    }

    // Stops the timer and the reader; returns what the pipe carried.
    std::string finish() {
        itimerval stop{};
        setitimer(ITIMER_REAL, &stop, nullptr);
        sigaction(SIGALRM, &old_, nullptr);
        close(p_[1]);
        reader_.join();
        close(p_[0]);
        return got_;
    }

    int writer() const { return p_[1]; }
    // The timer signals that have arrived since start.
    int ticks() const { return ticks_; }

  private:
    static inline volatile sig_atomic_t ticks_ = 0;
    struct sigaction old_ {};
    int p_[2] = {-1, -1};
    std::thread reader_;
    std::string got_;
};

} // namespace zqtest
