// SPDX-License-Identifier: MIT
// The runner: starts tests in child processes (at most `jobs` at a time),
// stops each at its time limit, kills whatever it left behind, reaps it and
// judges it.
//
// Per test: a result channel (shared anonymous mapping) and a memory file
// for its standard output, both made before the fork. A child's end is
// noticed through a pidfd when the kernel has them, otherwise by looking
// every few milliseconds; never by waiting for a descriptor to close, since
// a process the test forked may hold it.
//
// For the length of a run the runner restores what it relies on and puts
// back what it found afterwards: SIGCHLD at its default (a program started
// with it ignored would lose every exit status), and the runner as a
// subreaper, so that what a crashed test left behind comes back here to be
// killed. With forward_signals, SIGINT, SIGTERM and SIGHUP are taken through
// a signalfd: the running tests are stopped and the caller reports what
// finished.
#include "test/test_run.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#if __has_include(<stdio_ext.h>)
#include <stdio_ext.h>
#define QK_HAVE_STDIO_EXT 1
#endif

namespace {

constexpr int kSliceMs = 5;               // exit polling without a pidfd
constexpr size_t kOutputKept = 64 * 1024; // captured output kept for debug
// While tests run, the runner wakes this often to hold each one's output to
// its limit: a test printing flat out overshoots by what it prints in that
// time, and a test that prints nothing costs nothing (the wake-ups come only
// while a test runs longer than this).
constexpr int kOutputCheckMs = 5;
constexpr size_t kKnownMax = 1024;        // children the program had before a run, remembered

long long now_us() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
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

// The signal that holds a stopped child, or 0.
int stop_signal(pid_t pid) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WNOHANG | WNOWAIT) != 0) return 0;
    return info.si_pid == pid && info.si_code == CLD_STOPPED ? info.si_status : 0;
}

// A runner started with a standard descriptor closed would get it back from
// open or memfd_create; the child's dup2 onto 0 or 1 would then keep
// close-on-exec. Such a descriptor moves to 3 or above.
int above_standard(int fd) {
    if (fd < 0 || fd > 2) return fd;
    int high = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    return high;
}

// Empties the output file for the next test (one system call when the last
// one printed nothing).
bool empty_file(int fd) {
    off_t end = lseek(fd, 0, SEEK_END);
    if (end == 0) return true;
    return end > 0 && ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0;
}

// `uncopied`: bytes the test printed past the limit that never reached the
// file.
void keep_output(t_test *test, int fd, size_t limit, uint64_t uncopied) {
    off_t size = lseek(fd, 0, SEEK_END);
    if (size <= 0) return;
    size_t total = static_cast<size_t>(size) + static_cast<size_t>(uncopied);
    size_t take = std::min({total, kOutputKept, limit});
    auto *data = static_cast<char *>(std::malloc(take + 64));
    if (data == nullptr) return;
    ssize_t got = pread(fd, data, take, 0);
    size_t len = got > 0 ? static_cast<size_t>(got) : 0;
    if (total > len)
        len += static_cast<size_t>(
            std::snprintf(data + len, 64, "\n[%zu more bytes not kept]\n", total - len));
    test->output = data;
    test->output_len = len;
}

} // namespace

namespace qk {

struct Runner::Job {
    t_test *test = nullptr;
    pid_t pid = -1;
    int pidfd = -1;
    int out_fd = -1;
    int err_fd = -1;
    Channel *channel = nullptr;
    long long started_us = 0;
    long long deadline_us = 0;
    int timeout_ms = 0;
    size_t index = 0;
    bool quiet = false; // its pidfd was watched and did not become readable
    off_t dropped_from = 0; // the capture is a hole from here on (0: not yet)
    Ending ending;
};

// The pool of jobs lives in pages that a fork does not copy: the runner
// writes a job at every start and end, and a page it shares with a running
// test would cost it a page fault (a copy) each time. The child never
// touches the pool.
Runner::Job *Runner::new_pool(size_t slots) {
    size_t bytes = slots * sizeof(Job);
    void *map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return nullptr;
    madvise(map, bytes, MADV_DONTFORK);
    auto *jobs = static_cast<Job *>(map);
    for (size_t i = 0; i < slots; ++i)
        new (&jobs[i]) Job{};
    return jobs;
}

void Runner::delete_pool(Job *jobs, size_t slots) {
    munmap(jobs, slots * sizeof(Job));
}

// A test's standard output must be line-buffered, as on a terminal: the
// runner's own may be a pipe, fully buffered, and a crash would lose what the
// body printed. The runner sets the mode on its own stream for the length of
// the run and every child inherits it; a child that set it itself would write
// the stream's pages, which it shares with the runner (page faults each test
// pays for). setvbuf with no buffer changes only the mode and keeps the
// stream's buffer; the seek ends the stream's current writing state (on a
// pipe the seek itself fails), so that the next write starts under the new
// mode. An unbuffered stream (a one-byte buffer) stays as it is. Where the C
// library cannot tell the mode, each child sets it.
void Runner::line_buffer_stdout() {
    int saved_errno = errno; // the seek's ESPIPE is no news to the caller
    std::fflush(stdout);
#ifdef QK_HAVE_STDIO_EXT
    size_t size = __fbufsize(stdout); // 0: no buffer yet
    // Line-buffered already, or unbuffered (a one-byte buffer): kept as it is.
    bool ready = __flbf(stdout) != 0 || size == 1;
    if (!ready && setvbuf(stdout, nullptr, _IOLBF, BUFSIZ) == 0) {
        // Afterwards, what it was, or what the C library would choose for
        // a stream without a buffer yet.
        int fd = fileno(stdout);
        restore_mode_ = size > 1 || fd < 0 || isatty(fd) == 0 ? _IOFBF : _IOLBF;
        ready = true;
    }
    if (ready) {
        std::fseek(stdout, 0, SEEK_CUR);
        child_.stdout_line = true;
    }
#endif
    errno = saved_errno;
}

void Runner::restore_stdout() {
    if (restore_mode_ < 0) return;
    int saved_errno = errno;
    std::fflush(stdout);
    setvbuf(stdout, nullptr, restore_mode_, BUFSIZ);
    std::fseek(stdout, 0, SEEK_CUR);
    errno = saved_errno;
}

Runner::Runner(const Options &options) : options_(options), self_(getpid()) {
    if (options_.jobs < 1) options_.jobs = 1;
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    struct sigaction old {};
    if (sigaction(SIGCHLD, &dfl, &old) == 0) {
        saved_sigchld_ = old;
        restore_sigchld_ = true;
    }
    int subreaper = 0;
    if (prctl(PR_GET_CHILD_SUBREAPER, &subreaper) == 0 && subreaper == 0 &&
        prctl(PR_SET_CHILD_SUBREAPER, 1) == 0)
        restore_subreaper_ = true;
    // Children the program already had are its own business.
    keep_current_children();
    child_.null_fd = above_standard(open("/dev/null", O_RDONLY | O_CLOEXEC));
    line_buffer_stdout();
    long page = sysconf(_SC_PAGESIZE);
    child_.page_size = page > 0 ? static_cast<size_t>(page) : 4096;
    if (options_.output_limit < 1) options_.output_limit = 1;
    child_.output_limit = options_.output_limit;
    capture_.limit = options_.output_limit;
    child_.stdout_stream = new_capture_stream(&capture_);
    // A signal the C library keeps for itself cannot be looked at (nor set):
    // nothing to reset there.
    for (int sig = 1; sig < NSIG && sig < kSignalSlots; ++sig) {
        struct sigaction now {};
        child_.reset[sig] = sigaction(sig, nullptr, &now) == 0 &&
                            ((now.sa_flags & SA_SIGINFO) != 0 || now.sa_handler != SIG_DFL);
    }
    // In a program with a sanitizer the crash signals' handlers stay in the
    // test: the sanitizer's report comes from them (test_crash_report.cpp).
    if (program_has_sanitizer()) {
        for (int sig : kCrashSignals) {
            struct sigaction now {};
            child_.keep[sig] = sigaction(sig, nullptr, &now) == 0 &&
                               ((now.sa_flags & SA_SIGINFO) != 0 ? now.sa_sigaction != nullptr
                                                                  : now.sa_handler != SIG_DFL &&
                                                                        now.sa_handler != SIG_IGN);
        }
    }
    // A stop signal the program was started with ignored (nohup, a
    // background job of a script) stays ignored: it neither stops the run
    // nor reaches a test.
    bool ignored[3] = {};
    int stop_signals[3] = {SIGINT, SIGTERM, SIGHUP};
    for (int i = 0; i < 3; ++i) {
        struct sigaction now {};
        ignored[i] = sigaction(stop_signals[i], nullptr, &now) == 0 &&
                     (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_IGN;
        if (ignored[i]) child_.reset[stop_signals[i]] = 0;
    }
    if (options_.forward_signals) {
        sigset_t stops;
        sigemptyset(&stops);
        for (int i = 0; i < 3; ++i)
            if (!ignored[i]) sigaddset(&stops, stop_signals[i]);
        if (sigprocmask(SIG_BLOCK, &stops, &saved_mask_) == 0) {
            restore_mask_ = true;
            signal_fd_ = signalfd(-1, &stops, SFD_CLOEXEC | SFD_NONBLOCK);
        }
    }
}

Runner::~Runner() {
    for (size_t i = 0; i < slot_count_; ++i) {
        if (channels_[i] != nullptr) munmap(channels_[i], sizeof(Channel));
        if (out_fds_[i] >= 0) close(out_fds_[i]);
        if (err_fds_[i] >= 0) close(err_fds_[i]);
    }
    std::free(channels_);
    std::free(out_fds_);
    std::free(err_fds_);
    if (child_.null_fd >= 0) close(child_.null_fd);
    if (child_.stdout_stream != nullptr) std::fclose(child_.stdout_stream);
    restore_stdout();
    if (signal_fd_ >= 0) close(signal_fd_);
    if (restore_mask_) sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
    if (restore_subreaper_) prctl(PR_SET_CHILD_SUBREAPER, 0);
    if (restore_sigchld_) sigaction(SIGCHLD, &saved_sigchld_, nullptr);
    std::free(known_children_);
}

void Runner::keep_current_children() {
    pid_t listed[kKnownMax];
    long n = list_children(listed, kKnownMax);
    if (n <= 0) return;
    size_t count = std::min(static_cast<size_t>(n), kKnownMax);
    auto *known = static_cast<pid_t *>(std::malloc(count * sizeof(pid_t)));
    if (known == nullptr) return;
    std::memcpy(known, listed, count * sizeof(pid_t));
    std::free(known_children_);
    known_children_ = known;
    known_count_ = count;
}

int Runner::timeout_for(const t_test *test) const {
    double ms = test->timeout > 0 ? test->timeout : options_.default_timeout_ms;
    ms *= options_.timeout_multiplier;
    if (ms < 1) ms = 1;
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

int Runner::pending_stop() {
    if (signal_fd_ < 0) return 0;
    signalfd_siginfo info{};
    if (read(signal_fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        stopped_by_ = static_cast<int>(info.ssi_signo);
        return stopped_by_;
    }
    return 0;
}

bool Runner::start(Job *job, t_test *test, size_t slot) {
    *job = Job{};
    job->test = test;
    reset_result(test);
    job->timeout_ms = timeout_for(test);
    job->started_us = now_us();
    job->deadline_us = job->started_us + static_cast<long long>(job->timeout_ms) * 1000;
    if (test->disabled) { // listed, never run
        test->skipped = 1;
        test->ran = 1;
        store_texts(test, nullptr, "disabled", nullptr, 0);
        return false;
    }
    if (test->fn == nullptr) {
        test->is_fail = 1;
        test->ran = 1;
        store_texts(test, nullptr, "the test has no body", nullptr, 0);
        return false;
    }
    if (test->debug == QK_DEBUG_INPROCESS) {
        if (debug_guard_ == nullptr) debug_guard_ = debug_guard_new();
        run_in_process(test, debug_guard_);
        test->ran = 1;
        test->duration_us = now_us() - job->started_us;
        return false;
    }
    // The slot's channel and output file serve test after test: every
    // process of the previous test is gone by now.
    if (slot < slot_count_ && channels_[slot] == nullptr) {
        void *map = mmap(nullptr, sizeof(Channel), PROT_READ | PROT_WRITE,
                         MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        channels_[slot] = map != MAP_FAILED ? static_cast<Channel *>(map) : nullptr;
    }
    if (slot < slot_count_ && out_fds_[slot] < 0)
        out_fds_[slot] = above_standard(memfd_create("qk-output", MFD_CLOEXEC));
    if (slot < slot_count_ && err_fds_[slot] < 0)
        err_fds_[slot] = above_standard(memfd_create("qk-stderr", MFD_CLOEXEC));
    job->channel = slot < slot_count_ ? channels_[slot] : nullptr;
    job->out_fd = slot < slot_count_ ? out_fds_[slot] : -1;
    job->err_fd = slot < slot_count_ ? err_fds_[slot] : -1;
    if (job->channel == nullptr || job->out_fd < 0 || !empty_file(job->out_fd)) {
        job->ending.start_errno = errno != 0 ? errno : ENOMEM;
        finish(job, true);
        return false;
    }
    // What the child needs, out of the job: the pool is not in the child.
    Channel *channel = job->channel;
    int out_fd = job->out_fd;
    int err_fd = job->err_fd;
    channel->magic = kMagic;
    channel->expected_signum = test->expected_signum;
    channel->expects_exit = test->expects_exit;
    channel->exit_status = test->exit_status;
    channel->skipped = 0;
    channel->done = 0;
    channel->failures = 0;
    channel->claimed = 0;
    channel->ready = 0;
    channel->has_prep = 0;
    channel->reached_line = 0;
    channel->reached_from = nullptr;
    channel->more_used = 0;
    channel->more_lost = 0;
    channel->has_detail = 0;
    if (channel->err_wanted != 0 && job->err_fd >= 0) empty_file(job->err_fd); // the last test's
    channel->err_wanted = 0;
    channel->crash_signal = 0;
    channel->stdout_dropped = 0;
    channel->stdout_written = 0;
    channel->stdout_unchecked = 0;
    channel->stdout_through = 0;
    capture_.channel = channel;
    capture_.out_fd = out_fd;
    pid_t parent = self_;
    pid_t pid = fork();
    if (pid < 0) {
        job->ending.start_errno = errno;
        finish(job, true);
        return false;
    }
    if (pid == 0) {
        if (signal_fd_ >= 0) sys(SYS_close, signal_fd_); // see sys()
        run_child(test, channel, out_fd, err_fd, parent, child_);
    }
    setpgid(pid, pid); // also done by the child; whichever runs first wins the race
    job->pid = pid;
    job->pidfd = open_pidfd(pid);
    return true;
}

// The capture past the limit (from the page after it) becomes a hole: its
// memory goes back, and the file's size still counts every byte the test
// wrote. Without hole punching (an old kernel) the output is not held.
void Runner::hold_output(Job *job) {
    struct stat st {};
    if (job->out_fd < 0 || fstat(job->out_fd, &st) != 0) return;
    size_t page = child_.page_size;
    size_t limit = options_.output_limit;
    auto from =
        static_cast<off_t>(limit > SIZE_MAX - page ? limit : (limit + page - 1) / page * page);
    if (job->dropped_from > from) from = job->dropped_from;
    if (st.st_size <= from) return;
    if (fallocate(job->out_fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, from,
                  st.st_size - from) == 0)
        job->dropped_from = st.st_size;
}

void Runner::finish(Job *job, bool ended) {
    t_test *test = job->test;
    if (job->pid > 0) {
        if (!ended) {
            job->ending.timed_out = true;
            job->ending.stop_sig = stop_signal(job->pid);
        }
        // The test's own forks die with it; on a timeout so does the test.
        job->ending.status = kill_and_reap(job->pid, true);
        job->ending.reaped = true;
        if (job->pidfd >= 0) close(job->pidfd);
    }
    bool cleaned = job->channel != nullptr && job->channel->magic == kMagic &&
                   __atomic_load_n(&job->channel->done, __ATOMIC_ACQUIRE) != 0;
    judge(test, job->channel, job->ending, job->timeout_ms, job->err_fd);
    if (job->out_fd >= 0) {
        uint64_t uncopied = job->channel != nullptr && job->channel->magic == kMagic
                                ? __atomic_load_n(&job->channel->stdout_dropped, __ATOMIC_ACQUIRE)
                                : 0;
        off_t size = lseek(job->out_fd, 0, SEEK_END);
        if (size > 0 && static_cast<unsigned long long>(size) > options_.output_limit)
            test->output_dropped = static_cast<unsigned long long>(size) - options_.output_limit;
        test->output_dropped += uncopied;
        if (test->debug == QK_DEBUG_OUTPUT)
            keep_output(test, job->out_fd, options_.output_limit, uncopied);
    }
    test->ran = 1;
    test->duration_us = now_us() - job->started_us;
    job->pid = -1;
    job->test = nullptr;
    if (!cleaned) sweep_orphans(active_, active_count_);
}

// Kills and reaps the runner's children that are neither running tests nor
// children the program had before: what a test that did not end through
// the runner left behind (the subreaper setting brought them here).
void Runner::sweep_orphans(const Job *jobs, size_t count) {
    for (int round = 0; round < 64; ++round) {
        pid_t pids[kPidBatch];
        long n = list_children(pids, kPidBatch);
        if (n <= 0) return;
        size_t listed = std::min(static_cast<size_t>(n), kPidBatch);
        size_t killed = 0;
        for (size_t i = 0; i < listed; ++i) {
            pid_t pid = pids[i];
            bool known = false;
            for (size_t k = 0; k < known_count_ && !known; ++k)
                known = known_children_[k] == pid;
            for (size_t j = 0; j < count && !known; ++j)
                known = jobs[j].pid == pid;
            if (known) continue;
            kill_and_reap(pid, false);
            ++killed;
        }
        if (killed == 0) return;
    }
}

void Runner::note_result(const t_test *test) {
    if (options_.fail_fast && test->is_fail != 0) halted_ = true;
}

void Runner::stop_all(Job *jobs, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        Job &job = jobs[i];
        if (job.pid <= 0) continue;
        kill_and_reap(job.pid, true);
        if (job.pidfd >= 0) close(job.pidfd);
        reset_result(job.test);
        job.pid = -1;
    }
    sweep_orphans(nullptr, 0);
}

bool Runner::wait_or_stop(Watch &watch, int wait_ms, int *ready) {
    *ready = watch.wait(signal_fd_, wait_ms);
    int poll_errno = errno; // for the caller, past the signalfd's read
    bool stop = watch.stop_ready() && pending_stop() != 0;
    errno = poll_errno;
    return stop;
}

bool Runner::run(t_test **tests, size_t n, void (*done)(void *, size_t), void *ctx) {
    // Whatever sits in this process's stdio buffers at a fork would be
    // printed again by the child, which flushes at its end: flushed here
    // once, not before every fork (an fflush writes pages that the running
    // tests share).
    std::fflush(nullptr);
    bool whole = true;
    if (options_.jobs > 1 && n > 1 && run_by_workers(tests, n, done, ctx, &whole)) return whole;
    return run_here(tests, n, done, ctx);
}

bool Runner::run_taken(t_test **tests, size_t n, size_t (*take)(void *),
                       void (*done)(void *, size_t), void *ctx) {
    std::fflush(nullptr);
    return run_here(tests, n, done, ctx, take);
}

bool Runner::run_here(t_test **tests, size_t n, void (*done)(void *, size_t), void *ctx,
                      size_t (*take)(void *)) {
    size_t next = 0;
    bool exhausted = n == 0;
    // The next test's index, or n when none is left.
    auto next_index = [&]() -> size_t {
        size_t index = take != nullptr ? take(ctx) : next < n ? next++ : n;
        if (index >= n) exhausted = true;
        return index;
    };
    size_t slots = std::min(static_cast<size_t>(options_.jobs), std::max<size_t>(n, 1));
    Job *jobs = new_pool(slots);
    if (jobs == nullptr) { // no room for the pool: one at a time on the stack
        Job one;
        while (!exhausted && !halted_) {
            size_t i = next_index();
            if (i >= n) break;
            if (start(&one, tests[i], 0)) {
                while (!child_ended(one.pid) && now_us() < one.deadline_us)
                    usleep(kSliceMs * 1000);
                finish(&one, child_ended(one.pid));
            }
            note_result(tests[i]);
            if (done != nullptr) done(ctx, i);
        }
        return true;
    }
    if (slot_count_ < slots) { // grow the per-slot resources
        auto **channels =
            static_cast<Channel **>(std::realloc(channels_, slots * sizeof(Channel *)));
        if (channels != nullptr) channels_ = channels;
        auto *fds = channels != nullptr
                        ? static_cast<int *>(std::realloc(out_fds_, slots * sizeof(int)))
                        : nullptr;
        if (fds != nullptr) out_fds_ = fds;
        auto *err_fds = fds != nullptr
                            ? static_cast<int *>(std::realloc(err_fds_, slots * sizeof(int)))
                            : nullptr;
        if (err_fds != nullptr) {
            err_fds_ = err_fds;
            for (size_t i = slot_count_; i < slots; ++i) {
                channels_[i] = nullptr;
                out_fds_[i] = -1;
                err_fds_[i] = -1;
            }
            slot_count_ = slots;
        }
    }
    active_ = jobs;
    active_count_ = slots;
    Watch watch;
    bool watching = watch.reserve(slots); // else every job is looked at in turn
    size_t running = 0;
    bool stopped = false;
    while (!stopped && ((!exhausted && !halted_) || running > 0)) {
        for (size_t s = 0; s < slots && !exhausted && !halted_; ++s) {
            if (jobs[s].pid > 0) continue;
            size_t index = next_index();
            if (index >= n) break;
            if (start(&jobs[s], tests[index], s)) {
                jobs[s].index = index;
                ++running;
                continue;
            }
            note_result(tests[index]);
            if (done != nullptr) done(ctx, index);
        }
        if (running == 0) continue;

        watch.clear();
        long long soonest = LLONG_MAX;
        bool slicing = !watching;
        for (size_t s = 0; s < slots; ++s) {
            if (jobs[s].pid <= 0) continue;
            soonest = std::min(soonest, jobs[s].deadline_us);
            if (!watch.add(jobs[s].pidfd, s)) slicing = true;
        }
        long long wait_us = soonest - now_us();
        int wait_ms = wait_us <= 0
                          ? 0
                          : static_cast<int>(std::min<long long>((wait_us + 999) / 1000, INT_MAX));
        if (slicing) wait_ms = std::min(wait_ms, kSliceMs);
        wait_ms = std::min(wait_ms, kOutputCheckMs);
        int ready = 0;
        if (wait_or_stop(watch, wait_ms, &ready)) {
            stop_all(jobs, slots);
            stopped = true;
            break;
        }
        // A job whose pidfd poll watched and left quiet has not ended: only
        // the others are asked, one system call each (all of them when poll
        // failed and could not tell).
        for (size_t i = 0; i < watch.size(); ++i)
            jobs[watch.owner(i)].quiet = ready >= 0 && !watch.ready(i);
        long long now = now_us();
        for (size_t s = 0; s < slots; ++s) {
            Job &job = jobs[s];
            if (job.pid <= 0) continue;
            bool quiet = job.quiet;
            job.quiet = false;
            bool running_on = quiet && now < job.deadline_us;
            bool ended = !running_on && child_ended(job.pid);
            if (!ended && now < job.deadline_us) {
                if (now - job.started_us >= kOutputCheckMs * 1000LL) hold_output(&job);
                continue;
            }
            size_t index = job.index;
            finish(&job, ended);
            --running;
            note_result(tests[index]);
            if (done != nullptr) done(ctx, index);
        }
    }
    active_ = nullptr;
    active_count_ = 0;
    delete_pool(jobs, slots);
    return !stopped;
}

} // namespace qk
