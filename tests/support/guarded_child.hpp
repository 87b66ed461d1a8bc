// SPDX-License-Identifier: MIT
// Runs a piece of code in a child process that the parent kills when it has
// not finished after a deadline, so a crash or a hang (a deadlock in a signal
// handler, a stack overflow) is a reported failure instead of the end of the
// suite. The child writes its findings as lines to the descriptor it is
// given, and may write progress lines ("running ...") to show what it was
// doing; the deadline is a guard only, never a measurement.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace zqtest {

struct ChildOutcome {
    bool timed_out = false;
    int exit_code = -1; // the child's exit status when it exited
    int signal = 0;     // the signal that ended it, if one did
    std::string report; // everything the child wrote to its report descriptor

    bool clean() const { return !timed_out && signal == 0 && exit_code == 0; }

    // How the child ended, and its report without the progress lines (those
    // starting with "running ") except the last one when it did not end
    // cleanly: the call that was running when it crashed or hung.
    std::string describe() const {
        std::string head = timed_out ? "the child hung and was killed"
                           : signal != 0
                               ? std::string("the child died of signal ") + std::to_string(signal) +
                                     " (" + strsignal(signal) + ")"
                               : "the child exited with " + std::to_string(exit_code);
        std::string lines, last_running;
        size_t at = 0;
        while (at < report.size()) {
            size_t end = report.find('\n', at);
            if (end == std::string::npos) end = report.size();
            std::string line = report.substr(at, end - at);
            if (line.rfind("running ", 0) == 0)
                last_running = line;
            else
                lines += line + "\n";
            at = end + 1;
        }
        if (!clean() && !last_running.empty()) lines += "last call started: " + last_running + "\n";
        return head + "\n" + lines;
    }
};

// Writes one report line from the child (not from a signal handler).
inline void child_report(int fd, const char *fmt, ...) {
    char line[1024];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(line, sizeof line - 1, fmt, ap);
    va_end(ap);
    if (n < 0) return;
    if (n > static_cast<int>(sizeof line) - 2) n = static_cast<int>(sizeof line) - 2;
    line[n++] = '\n';
    for (int off = 0; off < n;) {
        ssize_t w = write(fd, line + off, static_cast<size_t>(n - off));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        off += static_cast<int>(w);
    }
}

// body(report_fd) runs in the child; its result is the exit status.
template <class Body> ChildOutcome run_guarded_child(Body body, int deadline_seconds) {
    ChildOutcome out;
    int p[2];
    if (pipe(p) != 0) {
        out.report = "pipe failed";
        return out;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        close(p[0]);
        _exit(body(p[1]));
    }
    close(p[1]);
    if (pid < 0) {
        close(p[0]);
        out.report = "fork failed";
        return out;
    }
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    int status = 0;
    bool reaped = false;
    bool reading = true;
    while (!reaped) {
        if (reading) {
            pollfd pfd{p[0], POLLIN, 0};
            if (poll(&pfd, 1, 50) > 0) {
                char chunk[4096];
                ssize_t n = read(p[0], chunk, sizeof chunk);
                if (n > 0)
                    out.report.append(chunk, static_cast<size_t>(n));
                else if (n == 0)
                    reading = false;
            }
        } else {
            usleep(20000);
        }
        pid_t w = waitpid(pid, &status, WNOHANG);
        if (w == pid) {
            reaped = true;
            break;
        }
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec - start.tv_sec > deadline_seconds) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            out.timed_out = true;
            reaped = true;
        }
    }
    char chunk[4096];
    ssize_t n;
    while (reading && (n = read(p[0], chunk, sizeof chunk)) > 0)
        out.report.append(chunk, static_cast<size_t>(n));
    close(p[0]);
    if (!out.timed_out) {
        if (WIFEXITED(status)) out.exit_code = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) out.signal = WTERMSIG(status);
    }
    return out;
}

} // namespace zqtest
