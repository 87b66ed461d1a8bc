// SPDX-License-Identifier: MIT
// Internal to libqk: how a running test talks to its runner, and the runner
// that starts, watches, stops and judges tests.
//
// The result channel is a shared anonymous mapping made before the fork:
// every process of the test (the body and whatever it forks) writes into the
// same pages, and nothing the body does to its descriptors can close or
// garble it. The first failure any of them records is final: its texts are
// copied at once, so a message built in a frame that is gone later still
// reads right.
#pragma once

#include "suite.h"
#include "test.h"
#include "test/test_result.hpp"
#include "qk_mock.h"

#include <csetjmp>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <type_traits>
#include <unistd.h>

namespace qk {

inline constexpr size_t kTextMax = 1024;
inline constexpr size_t kFileMax = 256;
inline constexpr uint32_t kMagic = 0x514b4331;
// Signals 1 to 64 have a slot in the tables of dispositions: Linux's NSIG is
// 65; signals past 64, where a system has them, keep their disposition.
inline constexpr int kSignalSlots = 65;
// How much of a test's standard output the runner keeps by default: past
// it the output is counted and dropped (a test printing in a loop would
// otherwise fill the machine's memory through the capture file).
inline constexpr size_t kDefaultOutputLimit = size_t{1} << 20;
// Children listed from /proc at a time; more are handled over more rounds.
inline constexpr size_t kPidBatch = 256;
// Room for the failures after a test's first (what QK_EXPECT_* go on past):
// enough for a few dozen of the usual texts, and a bound on what a test
// failing in a loop makes the runner read.
inline constexpr size_t kMoreMax = 8192;
// Room for the first failure's lines of detail (a diff, a hex dump).
inline constexpr size_t kDetailMax = 4096;

struct Texts {
    int32_t has_cond;
    int32_t has_msg;
    int32_t line;
    int32_t reserved;
    char cond[kTextMax + 1];
    char msg[kTextMax + 1];
    char file[kFileMax];
};

struct Channel {
    uint32_t magic;
    int32_t expected_signum; // the latest expectation the body set
    int32_t done;            // the test's own process finished: body, teardown, cleanup
    int32_t failures;        // failures recorded by any process of the test
    int32_t claimed;         // a process has started writing the first failure
    int32_t ready;           // the first failure's texts are complete
    int32_t has_prep;
    int32_t reserved;
    // Beside the other words a passing test writes, in the first page: the
    // child maps that page in advance and no other (a page fault each).
    int32_t expects_exit; // the test passes exactly when it exits with exit_status
    int32_t exit_status;
    int32_t skipped; // the test skipped itself: `skip` holds the reason and the place
    int32_t reached_line; // the last check passed or checkpoint reached (0: none yet)
    // Its file: the child copies the text only when the pointer changes, so
    // that a passing check costs a compare and a store.
    const char *reached_from; // the child's pointer to the text copied last
    char reached_file[kFileMax];
    int32_t crash_signal; // a crash signal that reached the test's process under a sanitizer
    uint64_t stdout_dropped;   // bytes printed through stdout past the output limit, not written
    uint64_t stdout_written;   // bytes printed through stdout and written to descriptor 1
    uint64_t stdout_unchecked; // bytes dropped since descriptor 1 was last looked at
    int32_t stdout_through;    // descriptor 1 is no longer the capture: everything goes there
    int32_t reserved3;
    Texts prep; // the last prepared assertion, for a crash's context
    Texts fail; // the first failure
    Texts skip;
    // The failures after the first, as records "text\0" reserved with an
    // atomic add (several processes of the test may fail at once); the last
    // pages of the channel, touched only by a test that fails twice.
    int32_t more_used; // bytes reserved, possibly past kMoreMax
    int32_t more_lost; // failures that did not fit
    char more[kMoreMax];
    // The first failure's detail, written with its texts (before `ready`).
    int32_t has_detail;
    char detail[kDetailMax];
    // QK_EXPECT_STDERR: the test's standard error goes to the slot's capture
    // file from then on, and must match this pattern when the test ends.
    int32_t err_wanted;
    int32_t err_line; // where QK_EXPECT_STDERR was, the failure's place
    char err_file[kFileMax];
    char err_pattern[kTextMax + 1];
};

// What the test's stdout stream writes to (test_capture.cpp): the runner
// makes the stream once and points this at each test's channel and capture
// before it forks the test, which only reads it.
struct Capture {
    Channel *channel = nullptr; // the test's: its counts
    size_t limit = 0;           // bytes written to the capture before the rest is counted only
    int out_fd = -1;            // the capture file, to tell whether descriptor 1 still is
};
// The stream, or null where the C library cannot make one.
std::FILE *new_capture_stream(Capture *capture);

// The child's view of its run; lives on the child's stack.
struct BodyStack;

struct RunContext {
    BodyStack *body_stack; // the stack the body runs on, when it has one of its own
    t_qk_mock *mocks;      // the mocks the test scripted, to clear when it ends
    Channel *channel; // null when the test runs in the runner's process
    pid_t main_pid;   // the test's own process (not one it forked)
    int out_fd;       // the captured standard output, -1 when none
    int err_fd;       // where standard error goes on QK_EXPECT_STDERR, -1 when nowhere
    int setup_done;
    int in_teardown;
    int in_process;
    int recorded;          // failures this process recorded through record_failure
    size_t output_limit;   // the capture's bytes the runner keeps
    int failed_once;       // in-process: the first failure's texts are stored
    int skipped_once;      // in-process: the skip's texts are stored
    const char *kept_cond; // in-process: the first failure's texts, in test->report
    const char *kept_msg;
    const char *reached_file; // in-process: the last place reached (the caller's text), or null
    int reached_line;
    std::jmp_buf jump; // in-process only: where a failed assertion goes
};

inline RunContext *context(const t_test *test) {
    return test != nullptr ? static_cast<RunContext *>(test->run) : nullptr;
}

// Child side.
void channel_prep(Channel *channel, const t_test *test);
void channel_fail(Channel *channel, const char *cond, const char *msg, const char *file, int line,
                  const char *detail = nullptr);
void channel_reach(Channel *channel, const char *file, int line);
// "file.c:42: " for `file` (its base name) and `line` into `to` (room for
// kFileMax + 16): its length; 0 when `file` is null.
size_t format_place(char *to, const char *file, int line);
void channel_skip(Channel *channel, const char *reason, const char *file, int line);
// Records a failure of the running test and, when fatal, ends it.
// `detail`: lines that explain it (a diff), or null.
void record_failure(t_test *test, const char *file, int line, bool fatal,
                    const char *detail = nullptr);
// The end of a test's process: teardown, leak check, cleanup of what it
// started, then _exit. A process the test forked just exits.
[[noreturn]] void end_test(t_test *test);
// Runs the test's set-up, body and teardown on a stack mapped for them, and
// unmaps it once they are over (test_body_stack.cpp): true then, false when
// the stack could not be made (nothing ran).
bool run_on_body_stack(t_test *test, size_t page);
// The end of end_test, off the body's stack: the leak check (after clearing
// the dead stack when the body's is not unmapped), then _exit.
[[noreturn]] void finish_test(t_test *test, bool stack_unmapped);
// From end_test, on the body's stack: back to run_on_body_stack. Returns
// when the caller is not on that stack (a thread the body started).
void leave_body_stack(BodyStack *stack);
// A system call through syscall(), each argument widened to the long the
// calling convention passes (an int leaves the register's upper half
// undefined). The child makes its calls this way: each C library wrapper
// sits on a code page of its own, and every page the child runs first is a
// page fault it pays for.
template <class T> long sys_arg(T value) {
    if constexpr (std::is_null_pointer_v<T>)
        return 0;
    else if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<long>(value);
    else
        return static_cast<long>(value);
}
template <class... Args> long sys(long number, Args... args) {
    return syscall(number, sys_arg(args)...);
}

// What the runner prepared once for all its children.
struct ChildSetup {
    int null_fd;             // /dev/null for standard input, or -1
    bool stdout_line;        // stdout is line-buffered (or unbuffered): the child inherits it
    size_t page_size;
    size_t output_limit;               // Options::output_limit
    std::FILE *stdout_stream;          // the test's stdout (new_capture_stream), or null
    unsigned char reset[kSignalSlots]; // 1: the signal's disposition is not the default
    unsigned char keep[kSignalSlots];  // 1: a sanitizer's crash handler, kept (see below)
};
// The signals a sanitizer catches to print its report before the process
// ends.
inline constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// True when the program has a sanitizer's runtime.
bool program_has_sanitizer();
// In the test's process: the crash signals with a `keep` mark go to the
// sanitizer's handler (its report), and are noted in the channel first so
// that the verdict stays the signal. False when none is kept.
bool keep_crash_reports(Channel *channel, const ChildSetup &setup);
[[noreturn]] void run_child(t_test *test, Channel *channel, int out_fd, int err_fd, pid_t parent,
                            const ChildSetup &setup);
// After the verdict: a test that asked for QK_EXPECT_STDERR and passed
// fails when what it wrote to standard error (the capture in `err_fd`) does
// not match its pattern; a failed test's capture is copied to this
// process's standard error, where it would have gone.
void judge_stderr(t_test *test, const Channel *channel, int err_fd);

// Ends a process of the run: SIGKILL to it, and with `group` to the process
// group it leads (what a test forked dies with it), then reaps it. Returns
// its wait status. The one way the runner, its workers and a test's own
// process end what they started.
inline int kill_and_reap(pid_t pid, bool group) {
    if (group) killpg(pid, SIGKILL);
    kill(pid, SIGKILL); // a zombie takes it harmlessly; a body that left its group does not escape
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// The descriptors one wait of the runner watches: the pidfds of its running
// tests, or the pipes of its workers, and the stop signals' signalfd. Its
// block grows with the run (any -j the command line takes is watched in one
// poll) and lives in pages a fork does not copy, like the pool of jobs.
class Watch {
  public:
    Watch() = default;
    ~Watch();
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;

    // Room for `count` descriptors besides the signalfd; false without memory.
    bool reserve(size_t count);
    void clear() { used_ = 0; }
    // False when there is no room: the caller then looks at the owner itself.
    bool add(int fd, size_t owner);
    // One poll of what was added and of signal_fd (-1: none), for up to
    // wait_ms (-1: until one is ready). Returns poll's result; afterwards
    // stop_ready() says whether the signalfd should be read (it was readable,
    // or poll failed and could not tell).
    int wait(int signal_fd, int wait_ms);
    size_t size() const { return used_; }
    size_t owner(size_t i) const { return owners_[i]; }
    bool ready(size_t i) const { return fds_[i].revents != 0; }
    bool stop_ready() const { return stop_ready_; }

  private:
    pollfd *fds_ = nullptr; // cap_ + 1 entries: the last for the signalfd
    size_t *owners_ = nullptr;
    size_t used_ = 0;
    size_t cap_ = 0;
    size_t bytes_ = 0;
    bool stop_ready_ = false;
};

// In-process runs (QK_DEBUG_INPROCESS) under a guard against a body that
// ends the process: see test_debug_exit.cpp.
struct DebugGuard;

// Runner side.
struct Options {
    int jobs = 1;
    int default_timeout_ms = QK_DEFAULT_TIMEOUT_MS;
    double timeout_multiplier = 1.0;
    bool forward_signals = false; // SIGINT, SIGTERM, SIGHUP stop the run
    size_t output_limit = kDefaultOutputLimit; // bytes of each test's output kept (at least 1)
    bool fail_fast = false;                    // no test starts after one failed
};

class Runner {
  public:
    explicit Runner(const Options &options);
    ~Runner();
    Runner(const Runner &) = delete;
    Runner &operator=(const Runner &) = delete;

    // Runs tests[0..n), at most `jobs` at a time, started in order; calls
    // done(ctx, i) as test i gets its result (what done prints, it flushes). False when a signal stopped
    // the run: the tests still running then were stopped and got no result.
    bool run(t_test **tests, size_t n, void (*done)(void *ctx, size_t index), void *ctx);
    // As run, for the tests that take(ctx) hands out (an index below n each,
    // n when none is left), in this process. A worker runs its whole share
    // this way: its pool of jobs is made once, not once a test.
    bool run_taken(t_test **tests, size_t n, size_t (*take)(void *ctx),
                   void (*done)(void *ctx, size_t index), void *ctx);
    // A stop signal that arrived since the last run, or 0.
    int pending_stop();
    int stopped_by() const { return stopped_by_; }
    // With fail_fast: a test failed, and the tests after it were not started.
    bool halted() const { return halted_; }
    int timeout_for(const t_test *test) const;
    // The runner's present children join those it found at its start: they
    // are not a test's leftovers (a server a suite's set-up started).
    void keep_current_children();

  private:
    struct Job;
    // -j N over many tests: N worker processes that each fork their own
    // tests (see test_workers.cpp); false when the workers could not start.
    bool run_by_workers(t_test **tests, size_t n, void (*done)(void *, size_t), void *ctx,
                        bool *whole);
    bool run_here(t_test **tests, size_t n, void (*done)(void *, size_t), void *ctx,
                  size_t (*take)(void *) = nullptr);
    static Job *new_pool(size_t slots);
    static void delete_pool(Job *jobs, size_t slots);
    void line_buffer_stdout();
    void restore_stdout();
    // One wait on `watch` (see Watch::wait); true when a stop signal arrived.
    bool wait_or_stop(Watch &watch, int wait_ms, int *ready);
    bool start(Job *job, t_test *test, size_t slot);
    void finish(Job *job, bool ended);
    void stop_all(Job *jobs, size_t count);
    void sweep_orphans(const Job *jobs, size_t count);
    void hold_output(Job *job);
    void note_result(const t_test *test);

    Options options_;
    pid_t self_; // the runner's process
    ChildSetup child_{};
    Channel **channels_ = nullptr; // per slot, reused from test to test
    int *out_fds_ = nullptr;       // per slot
    int *err_fds_ = nullptr;       // per slot: standard error's capture, for QK_EXPECT_STDERR
    size_t slot_count_ = 0;
    int signal_fd_ = -1;
    int stopped_by_ = 0;
    bool halted_ = false;
    bool restore_mask_ = false;
    bool restore_sigchld_ = false;
    bool restore_subreaper_ = false;
    int restore_mode_ = -1; // stdout's buffering mode after the run, or -1: untouched
    Capture capture_;       // where the tests' stdout stream writes, set at each start
    sigset_t saved_mask_{};
    struct sigaction saved_sigchld_ {};
    Job *active_ = nullptr; // the pool of the run in progress
    size_t active_count_ = 0;
    DebugGuard *debug_guard_ = nullptr; // made with the first in-process test
    pid_t *known_children_ = nullptr; // children the runner had before it started
    size_t known_count_ = 0;
};

// The verdict from what the run left in the channel and how it ended, then
// the judgement of its standard error (judge_stderr) from the capture in
// `err_fd` (-1: none).
struct Ending {
    int start_errno = 0;
    bool timed_out = false;
    int stop_sig = 0; // the signal that stopped the test when it timed out stopped
    int status = 0;
    bool reaped = false;
};
void judge(t_test *test, const Channel *channel, const Ending &ending, int timeout_ms,
           int err_fd);
// A test's texts are kept in its `report` block, which starts with the
// block's size (a size_t) and serves run after run. test_create makes a small
// one beside the record: a passing test's texts then need no allocation while
// tests run, where each allocation would write pages a forked test shares
// (page faults in the runner).
inline constexpr size_t kReportHeader = sizeof(size_t);
inline constexpr size_t kReportFirst = 128;
inline size_t report_capacity(const char *report) {
    size_t capacity = 0;
    if (report != nullptr) std::memcpy(&capacity, report, sizeof capacity);
    return capacity;
}
// A new block of `capacity` bytes (header included), or null.
inline char *new_report(size_t capacity) {
    auto *block = static_cast<char *>(std::malloc(capacity));
    if (block != nullptr) std::memcpy(block, &capacity, sizeof capacity);
    return block;
}
// A guard for a runner's in-process tests, or null where the C library has
// no exit hook with the status (or no memory): then a test that exits ends
// the run without a verdict.
DebugGuard *debug_guard_new();
// The test now running in this process (null: none).
void debug_guard_arm(DebugGuard *guard, t_test *test, RunContext *run);
void run_in_process(t_test *test, DebugGuard *guard);
// The verdict of an in-process run: it returned, or it ended the process
// (`ending` holds the exit status then).
void judge_in_process(t_test *test, const RunContext &run, const Ending &ending, bool returned);

// Lists the calling process's children (all threads) into pids; returns how
// many there are (possibly more than max), or -1 when /proc cannot tell.
long list_children(pid_t *pids, size_t max);

} // namespace qk
