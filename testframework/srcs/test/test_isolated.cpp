// The parent's side of an isolated test: start the child, read its report
// and its standard output while it runs, stop it at the time limit, kill
// whatever it left behind in its process group, and reap it.
//
// Child exit is noticed through a pidfd when the kernel has them, otherwise
// by looking every few milliseconds: never by waiting for the pipes to close,
// because a process the test forked may hold them open.
#include "test/test_run.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kSliceMs = 5;                  // exit polling without a pidfd
constexpr size_t kOutputKept = 64 * 1024;    // captured output shown with debug
constexpr size_t kDrainLimit = 1024 * 1024;  // reading after the end, against endless writers

long long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// True once the child has ended; it stays a zombie (WNOWAIT) so that its
// process group id cannot be reused before the group is killed.
bool child_ended(pid_t pid) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return errno != EINTR;
    return info.si_pid == pid;
}

// Parses the report stream: complete records update the outcome, a partial
// one waits for more bytes.
struct Inbox {
    char buf[2 * (sizeof(qk::RecordHead) + 2 * qk::kTextMax)];
    size_t used = 0;

    void parse(qk::Outcome *out) {
        size_t at = 0;
        while (!out->corrupt && used - at >= sizeof(qk::RecordHead)) {
            qk::RecordHead head;
            std::memcpy(&head, buf + at, sizeof head);
            if (head.magic != qk::kMagic ||
                (head.kind != qk::kRecordPrep && head.kind != qk::kRecordDone) ||
                head.cond_len > qk::kTextMax || head.msg_len > qk::kTextMax) {
                out->corrupt = true;
                break;
            }
            size_t size = sizeof head + head.cond_len + head.msg_len;
            if (used - at < size) break;
            const char *text = buf + at + sizeof head;
            out->got_report = true;
            if (head.kind == qk::kRecordDone) out->got_done = true;
            out->is_fail = head.is_fail != 0;
            out->expected_signum = head.expected_signum;
            out->has_cond = (head.flags & qk::kHasCond) != 0;
            out->has_msg = (head.flags & qk::kHasMsg) != 0;
            std::memcpy(out->cond, text, head.cond_len);
            out->cond[head.cond_len] = '\0';
            std::memcpy(out->msg, text + head.cond_len, head.msg_len);
            out->msg[head.msg_len] = '\0';
            at += size;
        }
        if (out->corrupt) at = used;
        std::memmove(buf, buf + at, used - at);
        used -= at;
    }
};

// Captured standard output: the first kOutputKept bytes when kept, the rest
// counted so that the reader learns that something was cut.
struct Sink {
    bool keep = false;
    char *data = nullptr;
    size_t len = 0;
    size_t dropped = 0;

    void add(const char *bytes, size_t n) {
        if (!keep) return;
        size_t room = kOutputKept - len;
        size_t take = std::min(room, n);
        if (take > 0) {
            if (data == nullptr) data = static_cast<char *>(std::malloc(kOutputKept + 64));
            if (data == nullptr) {
                dropped += n;
                return;
            }
            std::memcpy(data + len, bytes, take);
            len += take;
        }
        dropped += n - take;
    }

    void finish(qk::Outcome *out) {
        if (data != nullptr && dropped > 0)
            len += static_cast<size_t>(std::snprintf(data + len, 64, "\n[%zu more bytes not kept]\n", dropped));
        out->output = data;
        out->output_len = len;
    }
};

struct Reader {
    int report_fd;
    int out_fd;
    Inbox inbox;
    Sink sink;
    size_t drained = 0;

    // One read from a descriptor; closes it at end of file or error.
    void read_once(int *fd, qk::Outcome *out) {
        if (*fd < 0) return;
        ssize_t n;
        if (fd == &report_fd) {
            n = read(*fd, inbox.buf + inbox.used, sizeof inbox.buf - inbox.used);
            if (n > 0) {
                inbox.used += static_cast<size_t>(n);
                inbox.parse(out);
            }
        } else {
            char chunk[4096];
            n = read(*fd, chunk, sizeof chunk);
            if (n > 0) sink.add(chunk, static_cast<size_t>(n));
        }
        if (n > 0) drained += static_cast<size_t>(n);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
            close(*fd);
            *fd = -1;
        }
    }

    // Reads what is left once the child is gone, without waiting for writers.
    void drain(qk::Outcome *out) {
        drained = 0;
        for (int *fd : {&report_fd, &out_fd}) {
            while (*fd >= 0 && drained < kDrainLimit) {
                size_t before = drained;
                read_once(fd, out);
                if (*fd >= 0 && drained == before) break; // nothing more right now
            }
            if (*fd >= 0) close(*fd);
            *fd = -1;
        }
    }
};

} // namespace

namespace qk {

void run_isolated(t_test *test, int timeout_ms, bool keep_output, Outcome *out) {
    int report[2];
    int output[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        out->start_errno = errno;
        return;
    }
    if (pipe2(output, O_CLOEXEC) != 0) {
        out->start_errno = errno;
        close(report[0]);
        close(report[1]);
        return;
    }
    // Whatever sits in the runner's stdio buffers would otherwise be printed
    // again by the child.
    std::fflush(nullptr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        out->start_errno = errno;
        for (int fd : {report[0], report[1], output[0], output[1]}) close(fd);
        return;
    }
    if (pid == 0) {
        close(report[0]);
        close(output[0]);
        run_child(test, report[1], output[1], parent);
    }
    setpgid(pid, pid); // also done by the child; whichever runs first wins the race
    close(report[1]);
    close(output[1]);

    Reader reader{report[0], output[0], {}, {}, 0};
    reader.sink.keep = keep_output;
    fcntl(reader.report_fd, F_SETFL, O_NONBLOCK);
    fcntl(reader.out_fd, F_SETFL, O_NONBLOCK);
    int pidfd = open_pidfd(pid);
    long long deadline = now_ms() + timeout_ms;

    while (!child_ended(pid)) {
        long long left = deadline - now_ms();
        if (left <= 0) {
            out->timed_out = true;
            break;
        }
        int wait = static_cast<int>(std::min<long long>(left, INT_MAX));
        if (pidfd < 0) wait = std::min(wait, kSliceMs);
        pollfd fds[3];
        nfds_t n = 0;
        for (int fd : {reader.report_fd, reader.out_fd, pidfd})
            if (fd >= 0) fds[n++] = {fd, POLLIN, 0};
        if (poll(fds, n, wait) < 0 && errno != EINTR) {
            out->timed_out = true; // cannot watch it any more: stop it
            break;
        }
        reader.read_once(&reader.report_fd, out);
        reader.read_once(&reader.out_fd, out);
    }

    // The test's own forks die with it; on a timeout so does the test.
    killpg(pid, SIGKILL);
    if (out->timed_out) kill(pid, SIGKILL); // in case the body left its group
    while (waitpid(pid, &out->status, 0) < 0 && errno == EINTR) {
    }
    if (pidfd >= 0) close(pidfd);
    reader.drain(out);
    reader.sink.finish(out);
}

} // namespace qk
