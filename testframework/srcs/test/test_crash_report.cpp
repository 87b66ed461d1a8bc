// SPDX-License-Identifier: MIT
// keep_crash_reports: in a program built with a sanitizer, the handlers it
// installed for the crash signals stay in the test's process, so that a
// crash prints the sanitizer's report (the place, the stack, the memory)
// on standard error, where the test's other output goes.
//
// A sanitizer ends the process with an exit status of its own after its
// report; the verdict must stay the crash. So each such signal first goes to
// a handler here that notes it in the result channel (the runner reports
// "killed by SIGSEGV" from it) and then hands the signal to the sanitizer's
// handler. A signal the test expects skips the report and ends the process
// at once, as without a sanitizer.
//
// The handler finds what it needs without global state: on the alternate
// signal stack it runs on, whose lowest bytes hold the channel, the test's
// process id and the sanitizer's actions. The stack is the test's process's
// own (a thread the body starts has the sanitizer's stack: a crash there
// ends the test by the signal, without the sanitizer's report); a process
// the body forks inherits it, and its crashes are its own, not noted.
#include "test/test_run.hpp"

#include <sys/mman.h>
#include <sys/syscall.h>

// In every sanitizer's runtime; null in a program without one.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

constexpr uint32_t kStackMagic = 0x514b5331;
// The sanitizer's report runs on this stack: symbolising takes tens of KiB.
constexpr size_t kStackBytes = 256 * 1024;

struct Kept {
    uint32_t magic;
    pid_t pid;
    qk::Channel *channel;
    struct sigaction action[qk::kSignalSlots];
};

[[noreturn]] void die_by(int sig) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    qk::sys(SYS_tgkill, qk::sys(SYS_getpid), qk::sys(SYS_gettid), sig);
    _exit(128 + sig); // not reached: the signal is unblocked at its default
}

// The record sits below the stack proper, in pages of its own: a deep
// handler cannot reach it.
constexpr size_t kKeptBytes = (sizeof(Kept) + 4095) / 4096 * 4096;

void on_crash(int sig, siginfo_t *info, void *context) {
    stack_t stack{};
    sigaltstack(nullptr, &stack);
    if (stack.ss_sp == nullptr || (stack.ss_flags & SS_DISABLE) != 0 || stack.ss_size != kStackBytes ||
        sig <= 0 || sig >= qk::kSignalSlots)
        die_by(sig);
    auto *kept = reinterpret_cast<Kept *>(static_cast<char *>(stack.ss_sp) - kKeptBytes);
    if (kept->magic != kStackMagic) die_by(sig);
    if (static_cast<pid_t>(qk::sys(SYS_getpid)) == kept->pid) {
        qk::Channel *channel = kept->channel;
        __atomic_store_n(&channel->crash_signal, sig, __ATOMIC_RELEASE);
        if (__atomic_load_n(&channel->expected_signum, __ATOMIC_ACQUIRE) == sig) die_by(sig);
    }
    const struct sigaction &theirs = kept->action[sig];
    sigaction(sig, &theirs, nullptr);
    if ((theirs.sa_flags & SA_SIGINFO) != 0 && theirs.sa_sigaction != nullptr)
        theirs.sa_sigaction(sig, info, context);
    else if (theirs.sa_handler != SIG_DFL && theirs.sa_handler != SIG_IGN)
        theirs.sa_handler(sig);
    die_by(sig); // the report is out, or there was none to make
}

} // namespace

namespace qk {

bool program_has_sanitizer() { return __sanitizer_set_death_callback != nullptr; }

bool keep_crash_reports(Channel *channel, const ChildSetup &setup) {
    bool any = false;
    for (int sig : kCrashSignals)
        any = any || setup.keep[sig] != 0;
    if (!any) return false;
    void *map = mmap(nullptr, kKeptBytes + kStackBytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return false;
    auto *kept = static_cast<Kept *>(map);
    kept->magic = kStackMagic;
    kept->pid = static_cast<pid_t>(sys(SYS_getpid));
    kept->channel = channel;
    stack_t stack{};
    stack.ss_sp = static_cast<char *>(map) + kKeptBytes;
    stack.ss_size = kStackBytes;
    if (sigaltstack(&stack, nullptr) != 0) return false;
    for (int sig : kCrashSignals) {
        if (setup.keep[sig] == 0) continue;
        struct sigaction mine {};
        mine.sa_sigaction = on_crash;
        mine.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
        sigemptyset(&mine.sa_mask);
        sigaction(sig, &mine, &kept->action[sig]);
    }
    return true;
}

} // namespace qk
