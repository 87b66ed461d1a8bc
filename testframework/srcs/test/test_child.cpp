// SPDX-License-Identifier: MIT
// The child's side of an isolated test.
//
// Before the body: a process group of its own, death with the runner, a
// subreaper (so what the body starts stays below it, even after setsid),
// default signal dispositions and an empty mask (so the kernel reports the
// real signal; a sanitizer's crash handlers stay, so that its report is
// printed, see test_crash_report.cpp), no core files, standard input from /dev/null, standard
// output line-buffered into the capture (as on a terminal, so what was
// printed before a crash is kept).
//
// After the body (returned, or a failed assertion): the suite's teardown,
// a leak check when the program has LeakSanitizer, every process the test started killed
// and reaped, then _exit, so no atexit handler or inherited stdio buffer of
// the runner runs twice. A process the body forked that fails an assertion
// records it and exits; the test's own process decides when the test ends.
#include "test/test_run.hpp"
#include "mock/mock_script.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// LeakSanitizer's entry point, when the program has it (built with
// -fsanitize=address or =leak), whatever libqk itself was built with: a weak
// reference, null in a program without the sanitizer.
extern "C" int __lsan_do_recoverable_leak_check(void) __attribute__((weak));

namespace {

using qk::sys;

constexpr int kSetupFailed = 126;

// Signals the runner found with a handler or ignored (all of them when it
// could not tell) go back to their default.
void reset_signals(const qk::ChildSetup &setup) {
    for (int sig = 1; sig < NSIG && sig < qk::kSignalSlots; ++sig) {
        if (!setup.reset[sig] || setup.keep[sig]) continue;
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        sigaction(sig, &dfl, nullptr);
    }
    uint64_t none[2] = {0, 0}; // the kernel's set: NSIG - 1 bits
    static_assert(sizeof none >= (NSIG - 1) / 8, "the kernel's signal set fits");
    sys(SYS_rt_sigprocmask, SIG_SETMASK, none, nullptr, (NSIG - 1) / 8);
}

// A plain loop: strnlen and memcpy live on code pages of their own, and a
// page the child touches for the first time is a page fault.
void copy_text(char *to, size_t cap, int32_t *has, const char *from) {
    if (from == nullptr) {
        if (has != nullptr) *has = 0;
        to[0] = '\0';
        return;
    }
    size_t n = 0;
    for (; n + 1 < cap && from[n] != '\0'; ++n)
        to[n] = from[n];
    to[n] = '\0';
    if (has != nullptr) *has = 1;
}

// True when the process has children, ended or not.
bool has_children() {
    siginfo_t info{};
    return sys(SYS_waitid, P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT, nullptr) == 0;
}

// Kills and reaps every process below this one. The subreaper setting
// brings orphaned descendants here, so the loop ends when none is left.
// Called only when there are some: the usual test has none, and this frame
// would take a page of stack of its own.
__attribute__((noinline)) void kill_descendants() {
    signal(SIGCHLD, SIG_DFL); // a body that ignored it would make waitpid block
    while (has_children()) {
        pid_t pids[qk::kPidBatch];
        long n = qk::list_children(pids, qk::kPidBatch);
        if (n < 0) { // no /proc: what is left in the group goes with the runner's kill
            while (waitpid(-1, nullptr, WNOHANG) > 0) {
            }
            return;
        }
        size_t listed =
            static_cast<size_t>(n) < qk::kPidBatch ? static_cast<size_t>(n) : qk::kPidBatch;
        for (size_t i = 0; i < listed; ++i)
            qk::kill_and_reap(pids[i], false);
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
    }
}

#if defined(MADV_POPULATE_READ) && defined(MADV_POPULATE_WRITE)
// Maps the page at `address` in one system call, for a page the child is
// about to use. A fork leaves the child without the page tables of shared
// mappings and of code, and on a virtual machine a page fault costs far more
// than a call. Before Linux 5.14 the call fails and the page faults as ever.
void prefault(uintptr_t address, size_t page, int advice) {
    sys(SYS_madvise, address & ~(page - 1), page, advice);
}
#endif

// "file.c:42: " unless `text` starts with it already (the value-showing
// checks write it), then the text: one record of the channel's `more`.
void keep_another(qk::Channel *channel, const char *text, const char *file, int line) {
    char place[qk::kFileMax + 16];
    size_t place_len = qk::format_place(place, file, line);
    if (text == nullptr) text = "(no message)";
    size_t same = 0;
    while (same < place_len && text[same] == place[same])
        ++same;
    if (same == place_len) place_len = 0;
    size_t text_len = 0;
    while (text[text_len] != '\0' && text_len < qk::kTextMax)
        ++text_len;
    size_t size = place_len + text_len + 1;
    // Checked first too, so that a test failing in a loop cannot wrap the count.
    if (__atomic_load_n(&channel->more_used, __ATOMIC_ACQUIRE) >=
        static_cast<int32_t>(qk::kMoreMax)) {
        __atomic_add_fetch(&channel->more_lost, 1, __ATOMIC_ACQ_REL);
        return;
    }
    int32_t at =
        __atomic_fetch_add(&channel->more_used, static_cast<int32_t>(size), __ATOMIC_ACQ_REL);
    if (at < 0 || static_cast<size_t>(at) + size > qk::kMoreMax) {
        __atomic_add_fetch(&channel->more_lost, 1, __ATOMIC_ACQ_REL);
        return;
    }
    char *to = channel->more + at;
    for (size_t i = 0; i < place_len; ++i)
        *to++ = place[i];
    for (size_t i = 0; i < text_len; ++i)
        *to++ = text[i];
    *to = '\0';
}

// Zeroes the stack below the caller's frame, where the test's frames were:
// a pointer left in a dead slot there, or in a saved register, may fall
// inside a live frame of the leak check and hide the leak from its scan.
[[gnu::noinline]] void clear_dead_stack() {
    char area[16 * 1024]; // the check itself goes about 8 KiB deep
    explicit_bzero(area, sizeof area);
}

// The body's stack is gone by now, unless the test ends from a thread the
// body started: that thread's stack and the body's are still live, and only
// the dead part of this one can be cleared.
[[gnu::noinline]] bool leaked(bool stack_unmapped) {
    if (__lsan_do_recoverable_leak_check == nullptr) return false;
    if (!stack_unmapped) clear_dead_stack();
    return __lsan_do_recoverable_leak_check() != 0;
}

} // namespace

namespace qk {

long list_children(pid_t *pids, size_t max) {
    DIR *tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return -1;
    long found = 0;
    bool readable = false;
    while (dirent *task = readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        char path[sizeof "/proc/self/task//children" + sizeof task->d_name];
        std::snprintf(path, sizeof path, "/proc/self/task/%s/children", task->d_name);
        int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        readable = true;
        char buf[4096];
        ssize_t len = read(fd, buf, sizeof buf - 1);
        close(fd);
        if (len <= 0) continue;
        buf[len] = '\0';
        for (char *p = buf; *p != '\0';) {
            while (*p == ' ')
                ++p;
            if (*p < '0' || *p > '9') break;
            long pid = 0;
            while (*p >= '0' && *p <= '9')
                pid = pid * 10 + (*p++ - '0');
            if (static_cast<size_t>(found) < max) pids[found] = static_cast<pid_t>(pid);
            ++found;
        }
    }
    closedir(tasks);
    return readable ? found : -1;
}

size_t format_place(char *to, const char *file, int line) {
    if (file == nullptr) return 0;
    const char *base = file;
    for (const char *p = file; *p != '\0'; ++p)
        if (*p == '/') base = p + 1;
    size_t len = 0;
    for (; *base != '\0' && len < kFileMax; ++base)
        to[len++] = *base;
    to[len++] = ':';
    char digits[12];
    size_t n = 0;
    unsigned value = line > 0 ? static_cast<unsigned>(line) : 0;
    do
        digits[n++] = static_cast<char>('0' + value % 10);
    while ((value /= 10) != 0);
    while (n > 0)
        to[len++] = digits[--n];
    to[len++] = ':';
    to[len++] = ' ';
    to[len] = '\0';
    return len;
}

void channel_reach(Channel *channel, const char *file, int line) {
    if (channel == nullptr || file == nullptr) return;
    if (channel->reached_from != file) {
        __atomic_store_n(&channel->reached_line, 0, __ATOMIC_RELEASE);
        copy_text(channel->reached_file, sizeof channel->reached_file, nullptr, file);
        channel->reached_from = file;
    }
    __atomic_store_n(&channel->reached_line, line > 0 ? line : 1, __ATOMIC_RELEASE);
}

void channel_prep(Channel *channel, const t_test *test) {
    if (channel == nullptr) return;
    __atomic_store_n(&channel->has_prep, 0, __ATOMIC_RELEASE);
    copy_text(channel->prep.cond, sizeof channel->prep.cond, &channel->prep.has_cond,
              test->last_assert_cond);
    copy_text(channel->prep.msg, sizeof channel->prep.msg, &channel->prep.has_msg, test->msg);
    __atomic_store_n(&channel->expected_signum, test->expected_signum, __ATOMIC_RELEASE);
    __atomic_store_n(&channel->expects_exit, test->expects_exit, __ATOMIC_RELEASE);
    __atomic_store_n(&channel->has_prep, 1, __ATOMIC_RELEASE);
}

void channel_skip(Channel *channel, const char *reason, const char *file, int line) {
    if (channel == nullptr) return;
    int32_t expected = 0;
    if (!__atomic_compare_exchange_n(&channel->skipped, &expected, 1, false, __ATOMIC_ACQ_REL,
                                     __ATOMIC_ACQUIRE))
        return; // skipped already
    copy_text(channel->skip.msg, sizeof channel->skip.msg, &channel->skip.has_msg, reason);
    copy_text(channel->skip.file, sizeof channel->skip.file, nullptr, file);
    channel->skip.line = file != nullptr ? line : 0;
    __atomic_store_n(&channel->skipped, 2, __ATOMIC_RELEASE); // 2: the texts are complete
}

void channel_fail(Channel *channel, const char *cond, const char *msg, const char *file, int line,
                  const char *detail) {
    if (channel == nullptr) return;
    __atomic_add_fetch(&channel->failures, 1, __ATOMIC_ACQ_REL);
    int32_t expected = 0;
    if (!__atomic_compare_exchange_n(&channel->claimed, &expected, 1, false, __ATOMIC_ACQ_REL,
                                     __ATOMIC_ACQUIRE))
        return keep_another(channel, msg != nullptr ? msg : cond, file, line); // the first stands
    copy_text(channel->fail.cond, sizeof channel->fail.cond, &channel->fail.has_cond, cond);
    copy_text(channel->fail.msg, sizeof channel->fail.msg, &channel->fail.has_msg, msg);
    copy_text(channel->fail.file, sizeof channel->fail.file, nullptr, file);
    channel->fail.line = file != nullptr ? line : 0;
    copy_text(channel->detail, sizeof channel->detail, &channel->has_detail, detail);
    __atomic_store_n(&channel->ready, 1, __ATOMIC_RELEASE);
}

void record_failure(t_test *test, const char *file, int line, bool fatal, const char *detail) {
    test->is_fail = 1;
    RunContext *run = context(test);
    if (run == nullptr) return;
    if (run->in_process) {
        if (!run->failed_once) {
            run->failed_once = 1;
            store_texts(test, test->last_assert_cond, test->msg, file, line, nullptr, detail);
            run->kept_cond = test->last_assert_cond;
            run->kept_msg = test->msg;
        }
        if (fatal) std::longjmp(run->jump, 1);
        return;
    }
    ++run->recorded;
    channel_fail(run->channel, test->last_assert_cond, test->msg, file, line, detail);
    if (fatal) end_test(test);
}

void end_test(t_test *test) {
    RunContext *run = context(test);
    std::fflush(nullptr);
    if (run == nullptr || sys(SYS_getpid) != run->main_pid) _exit(0);
    if (!run->in_teardown && run->setup_done && test->teardown != nullptr) {
        run->in_teardown = 1;
        test->teardown(test);
        std::fflush(nullptr);
    }
    finish_mocks(test);
    if (run->body_stack != nullptr) leave_body_stack(run->body_stack); // on it: no return
    finish_test(test, false);
}

void finish_test(t_test *test, bool stack_unmapped) {
    RunContext *run = context(test);
    Channel *channel = run->channel;
    if (test->is_fail != 0 && run->recorded == 0) // the body marked itself failed
        channel_fail(channel, test->last_assert_cond, test->msg, nullptr, 0);
    if (__atomic_load_n(&channel->failures, __ATOMIC_ACQUIRE) == 0 && leaked(stack_unmapped))
        channel_fail(channel, nullptr, "memory leaked: LeakSanitizer's report is on standard error",
                     nullptr, 0);
    if (has_children()) kill_descendants();
    __atomic_store_n(&channel->done, 1, __ATOMIC_RELEASE);
    _exit(0);
}

void run_child(t_test *test, Channel *channel, int out_fd, int err_fd, pid_t parent,
               const ChildSetup &setup) {
    // Through sys(): one code page for every call.
    sys(SYS_setpgid, 0, 0);
    sys(SYS_prctl, PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    if (sys(SYS_getppid) != parent) _exit(kSetupFailed); // the runner is already gone
    sys(SYS_prctl, PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
    reset_signals(setup);
    qk::keep_crash_reports(channel, setup);
    uint64_t no_core[2] = {0, 0};
    sys(SYS_prlimit64, 0, RLIMIT_CORE, no_core, nullptr);
#if defined(MADV_POPULATE_READ) && defined(MADV_POPULATE_WRITE)
    // What every test touches: its result channel, its body and the flush
    // at its end.
    prefault(reinterpret_cast<uintptr_t>(channel), setup.page_size, MADV_POPULATE_WRITE);
    prefault(reinterpret_cast<uintptr_t>(test->fn), setup.page_size, MADV_POPULATE_READ);
    prefault(reinterpret_cast<uintptr_t>(&fflush), setup.page_size, MADV_POPULATE_READ);
#endif

    int null_fd = setup.null_fd >= 0 ? setup.null_fd : open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null_fd < 0 || sys(SYS_dup3, null_fd, 0, 0) != 0) _exit(kSetupFailed);
    if (sys(SYS_dup3, out_fd, 1, 0) != 1) _exit(kSetupFailed);
    // Line-buffered, as on a terminal (the runner's own stream usually is
    // for the run, and this stream inherits it).
    if (!setup.stdout_line &&
        (setvbuf(stdout, nullptr, _IOLBF, BUFSIZ) != 0 || std::fseek(stdout, 0, SEEK_CUR) != 0))
        setvbuf(stdout, nullptr, _IONBF, 0);

#if defined(__GLIBC__)
    // Only the GNU C library makes the stream (and lets stdout be set).
    if (setup.stdout_stream != nullptr) stdout = setup.stdout_stream; // see test_capture.cpp
#endif

    // The body works on a copy of its record in this frame: the assertions
    // write to the record, and the stack page is this process's own already,
    // where the record's heap page is still shared with the runner.
    t_test record = *test;
    RunContext run{};
    run.channel = channel;
    run.main_pid = static_cast<pid_t>(sys(SYS_getpid));
    run.out_fd = out_fd;
    run.err_fd = err_fd;
    run.output_limit = setup.output_limit;
    record.run = &run;
    // Under LeakSanitizer the body runs on a stack that is gone before the
    // check (test_body_stack.cpp); then the check runs from this frame.
    if (__lsan_do_recoverable_leak_check != nullptr && run_on_body_stack(&record, setup.page_size))
        finish_test(&record, true);
    if (record.setup != nullptr) record.setup(&record);
    run.setup_done = 1;
    record.fn(&record);
    end_test(&record);
}

} // namespace qk
