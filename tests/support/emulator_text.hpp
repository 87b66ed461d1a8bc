// SPDX-License-Identifier: MIT
// What the machine running a program writes on the program's standard error
// of its own accord when the program dies of a signal: nothing natively;
// under qemu-user, which reports the target's uncaught signal itself
// before it ends, a line such as
//   qemu: uncaught target signal 6 (Aborted) - core dumped
// A test that checks a dying process's standard error byte for byte expects
// its own bytes followed by that text.
//
// Found by a probe, not from a build setting: a child with its standard
// error on a pipe, its core limit at 0 (as libqk's test processes have it)
// and the signal's default action, writes nothing and raises the signal;
// whatever reaches the pipe was written by something else.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zqtest {

// The text for a death by `sig`; "probe failed: ..." when the probe could not
// run, so a test comparing against it fails naming the reason.
inline std::string emulator_death_text(int sig) {
    int fds[2];
    if (pipe(fds) != 0) return "probe failed: pipe";
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return "probe failed: fork";
    }
    if (pid == 0) {
        rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        if (dup2(fds[1], 2) < 0) _exit(100);
        close(fds[0]);
        close(fds[1]);
        std::signal(sig, SIG_DFL);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, sig);
        sigprocmask(SIG_UNBLOCK, &set, nullptr);
        raise(sig);
        _exit(101);
    }
    close(fds[1]);
    std::string text;
    char buf[256];
    for (;;) {
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n > 0) {
            text.append(buf, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(fds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFSIGNALED(status) || WTERMSIG(status) != sig)
        return "probe failed: the child did not die of signal " + std::to_string(sig);
    return text;
}

// The same text, probed once per program.
inline const std::string &emulator_abort_text() {
    static const std::string text = emulator_death_text(SIGABRT);
    return text;
}

} // namespace zqtest
