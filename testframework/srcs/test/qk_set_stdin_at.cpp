// SPDX-License-Identifier: MIT
// qk_set_stdin_at: what the test reads from standard input.
//
// The bytes go into a memory file of the test's own process, which becomes
// its descriptor 0 at its start; a reader sees them, then end of file. In
// --debug's in-process run the runner's standard input is not the test's to
// replace: the call fails the test there.
#include "test/test_run.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

extern "C" void qk_set_stdin_at(t_test *test, const char *file, int line, const char *data,
                                  size_t n) {
    if (test == nullptr) return;
    qk::RunContext *run = qk::context(test);
    if (run == nullptr) return;
    const char *why = nullptr;
    if (data == nullptr)
        why = "QK_STDIN: the data is null";
    else if (run->in_process)
        why = "QK_STDIN needs an isolated test (not --debug's in-process run)";
    if (why == nullptr) {
        if (n == static_cast<size_t>(-1)) n = std::strlen(data);
        int fd = memfd_create("qk-stdin", MFD_CLOEXEC);
        size_t done = 0;
        while (fd >= 0 && done < n) {
            ssize_t w = write(fd, data + done, n - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break;
            done += static_cast<size_t>(w);
        }
        bool ok = fd >= 0 && done == n && lseek(fd, 0, SEEK_SET) == 0 && dup3(fd, 0, 0) == 0;
        if (fd >= 0) close(fd);
        if (ok) return;
        why = "QK_STDIN: standard input could not be set";
    }
    test_assert_prep(test, "standard input", why, test->expected_signum);
    qk::record_failure(test, file, line, true);
}
