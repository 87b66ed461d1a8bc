// The child's side of an isolated test: a process group of its own, default
// signal dispositions and an empty signal mask (so the kernel reports the
// real signal, not a handler the runner or a sanitizer installed), no core
// files, standard output into the capture pipe, and death with the runner.
// The body's end, by return or by a failed assertion, is reported over the
// report pipe; the child always ends with _exit, so no atexit handler or
// inherited stdio buffer of the runner runs twice.
#include "test/test_run.hpp"

#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kSetupFailed = 126;

void reset_signals() {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr); // fails harmlessly for KILL/STOP
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Moves a descriptor above the standard ones, so that neither pipe end can be
// descriptor 1 when the capture is put there.
int lift(int fd) {
    int high = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    close(fd);
    return high;
}

} // namespace

namespace qk {

void run_child(t_test *test, int report_fd, int out_fd, int parent_pid) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent_pid) _exit(kSetupFailed); // the runner is already gone
    reset_signals();
    struct rlimit no_core {};
    setrlimit(RLIMIT_CORE, &no_core);

    report_fd = lift(report_fd);
    out_fd = lift(out_fd);
    if (report_fd < 0 || out_fd < 0 || dup2(out_fd, 1) != 1) _exit(kSetupFailed);
    close(out_fd);

    RunContext run{};
    run.report_fd = report_fd;
    test->run = &run;
    if (setjmp(run.jump) == 0) test->fn(test);
    std::fflush(nullptr);
    send_record(report_fd, kRecordDone, test);
    _exit(0);
}

} // namespace qk
