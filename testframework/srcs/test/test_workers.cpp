// SPDX-License-Identifier: MIT
// Runner::run_by_workers: -j N as N worker processes, each forking its own
// tests.
//
// One runner forking every test makes the forks serial: with tests that take
// no time, -j N is no faster than one job. Here the runner forks N workers;
// each takes the next test from a counter in a page they share, runs it with
// a runner of its own (one job: its fork, time limit, capture, verdict) and
// sends the result through its pipe (test_result.hpp says what it holds).
// This runner reads the pipes, fills in its records and calls `done` in the
// order the results come, as with its own jobs; the report, printed by
// `done`, is the serial one.
//
// A stop signal kills the workers; their tests die with them (each test's
// process has SIGKILL as its parent-death signal), and what those tests left
// behind comes back to this runner, a subreaper, to be killed.
#include "test/test_run.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The page the runner and its workers share.
struct Shared {
    uint64_t next; // the next test to take
    int32_t halt;  // take no more tests (a test failed under fail_fast)
};

// Writes the whole of iov[0..count) (the entries are used up as they go).
bool write_all(int fd, iovec *iov, int count) {
    while (count > 0) {
        ssize_t w = writev(fd, iov, count);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        auto left = static_cast<size_t>(w);
        while (count > 0 && left >= iov->iov_len) {
            left -= iov->iov_len;
            ++iov;
            --count;
        }
        if (count > 0) {
            iov->iov_base = static_cast<char *>(iov->iov_base) + left;
            iov->iov_len -= left;
        }
    }
    return true;
}

// A result and its texts in one write: the usual result is a few hundred
// bytes, which the pipe takes at once.
bool send_result(int fd, uint64_t index, const t_test *test) {
    qk::ResultHeader header;
    unsigned char numbers[qk::kResultNumbersSize];
    iovec iov[qk::kResultIovMax];
    int count = qk::encode_result(test, index, &header, numbers, iov);
    return write_all(fd, iov, count);
}

// What a worker's runner calls back.
struct Worker {
    Shared *shared;
    size_t n;
    int fd;
    bool fail_fast;
    t_test **tests;
    bool sending; // the pipe still takes results
};

// The next test from the shared counter, or n when none is left (or the
// run halted, or the runner no longer reads).
size_t take_next(void *ctx) {
    auto *worker = static_cast<Worker *>(ctx);
    if (!worker->sending || __atomic_load_n(&worker->shared->halt, __ATOMIC_ACQUIRE) != 0)
        return worker->n;
    uint64_t i = __atomic_fetch_add(&worker->shared->next, 1, __ATOMIC_ACQ_REL);
    return i < worker->n ? static_cast<size_t>(i) : worker->n;
}

void send_done(void *ctx, size_t index) {
    auto *worker = static_cast<Worker *>(ctx);
    t_test *test = worker->tests[index];
    if (worker->fail_fast && test->is_fail != 0)
        __atomic_store_n(&worker->shared->halt, 1, __ATOMIC_RELEASE);
    if (worker->sending && !send_result(worker->fd, index, test)) worker->sending = false;
}

// A worker: tests from the shared counter until none is left, all in one
// run of its own runner (one job: its fork, time limit, capture, verdict).
[[noreturn]] void work(t_test **tests, size_t n, Shared *shared, int fd, pid_t parent,
                       const qk::Options &options) {
    prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    if (getppid() != parent) _exit(0);
    qk::Options mine = options;
    mine.jobs = 1;
    mine.forward_signals = false; // the runner takes the stop signals and kills the workers
    {
        qk::Runner runner(mine);
        Worker worker{shared, n, fd, options.fail_fast, tests, true};
        runner.run_taken(tests, n, take_next, send_done, &worker);
    }
    _exit(0);
}

// What a worker sent that is not read yet.
struct Inbox {
    pid_t pid = -1;
    int fd = -1;
    char *data = nullptr;
    size_t len = 0;
    size_t cap = 0;
};

bool append(Inbox *box, const char *bytes, size_t n) {
    if (box->len + n > box->cap) {
        size_t cap = box->cap > 0 ? box->cap : 4096;
        while (cap < box->len + n)
            cap *= 2;
        auto *data = static_cast<char *>(std::realloc(box->data, cap));
        if (data == nullptr) return false;
        box->data = data;
        box->cap = cap;
    }
    std::memcpy(box->data + box->len, bytes, n);
    box->len += n;
    return true;
}

void consume(Inbox *box, size_t size) {
    std::memmove(box->data, box->data + size, box->len - size);
    box->len -= size;
}

// A worker that sent its last result has ended or is about to: killing it
// then changes nothing.
void end_worker(Inbox *box) {
    if (box->pid > 0) qk::kill_and_reap(box->pid, false);
    if (box->fd >= 0) close(box->fd);
    box->pid = -1;
    box->fd = -1;
}

} // namespace

namespace qk {

bool Runner::run_by_workers(t_test **tests, size_t n, void (*done)(void *, size_t), void *ctx,
                            bool *whole) {
    size_t count = std::min(static_cast<size_t>(options_.jobs), n);
    Watch watch;
    if (!watch.reserve(count)) return false; // one poll watches them all
    void *page =
        mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) return false;
    auto *shared = static_cast<Shared *>(page);
    shared->next = 0;
    shared->halt = 0;
    auto *boxes = static_cast<Inbox *>(std::calloc(count, sizeof(Inbox)));
    if (boxes == nullptr) {
        munmap(page, sizeof(Shared));
        return false;
    }
    for (size_t i = 0; i < n; ++i) // a test that gets no result shows none
        reset_result(tests[i]);
    size_t started = 0;
    for (size_t w = 0; w < count; ++w) {
        boxes[w] = Inbox{};
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) break;
        pid_t parent = getpid();
        pid_t pid = fork();
        if (pid == 0) {
            close(ends[0]);
            for (size_t k = 0; k < w; ++k)
                close(boxes[k].fd);
            if (signal_fd_ >= 0) close(signal_fd_);
            work(tests, n, shared, ends[1], parent, options_);
        }
        close(ends[1]);
        if (pid < 0) {
            close(ends[0]);
            break;
        }
        boxes[w].pid = pid;
        boxes[w].fd = ends[0];
        ++started;
    }
    if (started == 0) {
        std::free(boxes);
        munmap(page, sizeof(Shared));
        return false;
    }
    *whole = true;
    size_t open = started;
    char buf[65536];
    while (open > 0) {
        watch.clear();
        for (size_t w = 0; w < started; ++w)
            if (boxes[w].fd >= 0) watch.add(boxes[w].fd, w);
        int ready = 0;
        if (wait_or_stop(watch, -1, &ready)) {
            for (size_t w = 0; w < started; ++w)
                end_worker(&boxes[w]);
            sweep_orphans(nullptr, 0);
            *whole = false;
            break;
        }
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        for (size_t i = 0; i < watch.size(); ++i) {
            if (!watch.ready(i)) continue;
            Inbox *box = &boxes[watch.owner(i)];
            ssize_t got = read(box->fd, buf, sizeof buf);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0 || !append(box, buf, static_cast<size_t>(got))) {
                end_worker(box); // ended (or no memory to read it: stopped)
                --open;
                continue;
            }
            size_t index = 0;
            size_t size = 0;
            while (qk::decode_result(box->data, box->len, tests, n, &index, &size)) {
                consume(box, size);
                if (index >= n) continue;
                note_result(tests[index]);
                if (halted_) __atomic_store_n(&shared->halt, 1, __ATOMIC_RELEASE);
                if (done != nullptr) done(ctx, index);
            }
        }
    }
    for (size_t w = 0; w < started; ++w) {
        if (boxes[w].fd >= 0) end_worker(&boxes[w]);
        std::free(boxes[w].data);
    }
    std::free(boxes);
    // A test that a worker took but sent no result for (the worker died):
    // failed, unless the run stopped or halted, when it is left out.
    if (*whole && !halted_) {
        for (size_t i = 0; i < n; ++i) {
            if (tests[i]->ran != 0) continue;
            tests[i]->is_fail = 1;
            tests[i]->ran = 1;
            store_texts(tests[i], nullptr, "the worker process that ran the test ended first",
                        nullptr, 0);
            if (done != nullptr) done(ctx, i);
        }
    }
    munmap(page, sizeof(Shared));
    return true;
}

} // namespace qk
