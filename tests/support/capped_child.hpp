// SPDX-License-Identifier: MIT
// Runs a piece of code in a child process with descriptor 1 on /dev/null
// and, outside the AddressSanitizer build (which reserves address space of
// its own), an address space capped 64 MiB above what the child already
// uses: the way to show that huge output needs no memory in proportion.
#pragma once

#include "under_asan.hpp"

#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zqtest {

// Why a test that needs the cap to refuse memory cannot run here.
inline constexpr const char *kCapIgnored =
    "the address-space limit (RLIMIT_AS) is not enforced here (qemu-user ignores it)";

// Whether a child under the cap is refused a mapping larger than the cap:
// qemu-user accepts RLIMIT_AS and ignores it.
inline bool address_space_cap_enforced() {
    pid_t pid = fork();
    if (pid == 0) {
        rlimit lim{};
        if (getrlimit(RLIMIT_AS, &lim) != 0) _exit(1);
        const size_t cap = size_t{256} << 20;
        lim.rlim_cur = cap;
        if (setrlimit(RLIMIT_AS, &lim) != 0) _exit(1);
        void *p =
            mmap(nullptr, 2 * cap, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        _exit(p == MAP_FAILED ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The child's exit status is the body's result (0 for success); -1 when
// the child could not run or did not exit normally.
template <class Body> int in_capped_child(Body body) {
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
#ifndef ZQ_UNDER_ASAN
        long pages = 0;
        FILE *statm = std::fopen("/proc/self/statm", "r");
        if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1) _exit(100);
        std::fclose(statm);
        rlim_t cap = static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE)) + (64u << 20);
        rlimit lim{cap, cap};
        if (setrlimit(RLIMIT_AS, &lim) != 0) _exit(101);
#endif
        int null_fd = open("/dev/null", O_WRONLY);
        if (null_fd < 0 || dup2(null_fd, 1) < 0) _exit(102);
        _exit(body());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

} // namespace zqtest
