// SPDX-License-Identifier: MIT
// The guard of in-process runs (--debug, QK_DEBUG_INPROCESS): a body that
// calls exit(3) there ends the runner's own process, and the run with it.
// It must not end it with the body's status and no word: exit(0) after a
// failed test would pass the run.
//
// So the runner hooks the process's exit (glibc's on_exit, which hands the
// hook the status) while an in-process test runs: the hook judges the test
// as an isolated run that exited would be judged (a failure, or a pass for a
// test that expected that status), prints the verdict and that the run
// stops there, and ends the process with status 1 (the run did not finish).
//
// The hook's record is made once per runner and registered for the life of
// the process (an exit hook cannot be removed); between tests it is
// disarmed and the hook does nothing. A body that calls _exit, or is killed
// by a signal, ends the process past any hook: the run says so when its
// first in-process test starts.
#include "test/test_run.hpp"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// LeakSanitizer's, when the program has it: the guard is held by the exit
// hook, where the sanitizer does not look.
extern "C" void __lsan_ignore_object(const void *p) __attribute__((weak));

namespace qk {

struct DebugGuard {
    t_test *test;    // the test running in this process, or null
    RunContext *run; // its run, in a frame that is live while it runs
    pid_t pid;       // the runner's process: a process the body forks just exits
};

namespace {

[[maybe_unused]] void on_process_exit(int status, void *arg) {
    auto *guard = static_cast<DebugGuard *>(arg);
    t_test *test = guard->test;
    if (test == nullptr || getpid() != guard->pid) return; // outside a test, or not the runner
    guard->test = nullptr;
    Ending ending;
    ending.status = (status & 0xff) << 8; // as waitpid tells an exit

    judge_in_process(test, *guard->run, ending, false);
    std::fflush(nullptr);
    const char *texts = test->msg != nullptr ? test->msg : test->last_assert_cond;
    char place[kFileMax + 16]; // the failure's, as the report writes it
    size_t placed = test->is_fail != 0 && texts != nullptr ? format_place(place, test->fail_file, test->fail_line) : 0;
    place[placed] = '\0';
    std::printf("\n>>>> --debug: the test %s ended the process (exit status %d): %s%s%s%s\n"
                ">>>> The run stops here, with status 1; the tests after it did not run.\n",
                test->name != nullptr ? test->name : "(unnamed)", status & 0xff,
                test->is_fail != 0 ? "FAIL" : "passed", texts != nullptr ? ", " : "", place,
                texts != nullptr ? texts : "");
    std::fflush(nullptr);
    _exit(1);
}

} // namespace

DebugGuard *debug_guard_new() {
#if defined(__GLIBC__)
    std::fprintf(stderr, "libqk: --debug runs each test in this process: a test that calls "
                         "exit ends the run with its verdict and status 1; one that calls _exit "
                         "or is killed by a signal ends it with no verdict\n");
    auto *guard = static_cast<DebugGuard *>(std::calloc(1, sizeof(DebugGuard)));
    if (guard == nullptr) return nullptr;
    if (on_exit(on_process_exit, guard) != 0) {
        std::free(guard);
        return nullptr;
    }
    if (__lsan_ignore_object != nullptr) __lsan_ignore_object(guard);
    return guard; // the exit hook holds it from now on
#else
    std::fprintf(stderr, "libqk: --debug runs each test in this process: a test that ends the "
                         "process ends the run with no verdict\n");
    return nullptr;
#endif
}

void debug_guard_arm(DebugGuard *guard, t_test *test, RunContext *run) {
    if (guard == nullptr) return;
    guard->test = test;
    guard->run = run;
    guard->pid = getpid();
}

} // namespace qk
