// SPDX-License-Identifier: MIT
// qk_expect_stderr_at: a test that checks what it writes to standard error,
// for expected aborts, exits and signals as much as for a body that returns.
//
// In the test's process the call sends standard error to the slot's capture
// file (made by the runner before the fork) and leaves the pattern in the
// result channel; the runner, after the verdict, reads the capture and
// matches it (judge_stderr). The pattern is a POSIX extended regular
// expression (regcomp with REG_EXTENDED), searched in each line of the text,
// as grep -E does (REG_NEWLINE: ^ and $ hold at every line's ends, and no
// operator matches a newline): "Assertion .* failed", "^usage:$". The capture of a test that
// fails is copied to the runner's standard error, where the text would have
// gone (a sanitizer's report among it); a passing test's is dropped.
#include "test/test_run.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// What judge_stderr reads of the capture: a bound on a test writing in a loop.
constexpr size_t kStderrKept = 64 * 1024;

// The child's own copy: a plain loop (see copy_text in test_child.cpp).
void copy_pattern(char *to, size_t cap, const char *from) {
    size_t n = 0;
    for (; n + 1 < cap && from[n] != '\0'; ++n)
        to[n] = from[n];
    to[n] = '\0';
}

void write_all(int fd, const char *bytes, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, bytes, n);
        if (w <= 0) return;
        bytes += w;
        n -= static_cast<size_t>(w);
    }
}

} // namespace

extern "C" void qk_expect_stderr_at(t_test *test, const char *file, int line,
                                      const char *pattern) {
    if (test == nullptr) return;
    qk::RunContext *run = qk::context(test);
    if (run == nullptr) return;
    if (pattern == nullptr || run->channel == nullptr || run->err_fd < 0) {
        test_assert_prep(test, "standard error matches a pattern",
                         pattern == nullptr ? "QK_EXPECT_STDERR: the pattern is null"
                                            : "QK_EXPECT_STDERR needs an isolated test (not "
                                              "--debug's in-process run)",
                         test->expected_signum);
        qk::record_failure(test, file, line, true);
        return;
    }
    qk::Channel *channel = run->channel;
    std::fflush(stderr);
    copy_pattern(channel->err_pattern, sizeof channel->err_pattern, pattern);
    copy_pattern(channel->err_file, sizeof channel->err_file, file != nullptr ? file : "");
    channel->err_line = file != nullptr ? line : 0;
    __atomic_store_n(&channel->err_wanted, 1, __ATOMIC_RELEASE);
    qk::sys(SYS_dup3, run->err_fd, 2, 0);
}

namespace qk {

void judge_stderr(t_test *test, const Channel *channel, int err_fd) {
    if (__atomic_load_n(&channel->err_wanted, __ATOMIC_ACQUIRE) == 0 || err_fd < 0) return;
    off_t size = lseek(err_fd, 0, SEEK_END);
    size_t n = size > 0 ? std::min(static_cast<size_t>(size), kStderrKept) : 0;
    auto *text = static_cast<char *>(std::malloc(n + 1));
    if (text == nullptr) return;
    ssize_t got = n > 0 ? pread(err_fd, text, n, 0) : 0;
    n = got > 0 ? static_cast<size_t>(got) : 0;
    text[n] = '\0';
    char pattern[kTextMax + 1];
    size_t len = strnlen(channel->err_pattern, kTextMax);
    std::memcpy(pattern, channel->err_pattern, len);
    pattern[len] = '\0';
    if (test->is_fail == 0 && test->skipped == 0) {
        regex_t re;
        int bad = regcomp(&re, pattern, REG_EXTENDED | REG_NOSUB | REG_NEWLINE);
        // The capture as text: a NUL the test wrote would end the match early.
        for (size_t i = 0; i < n; ++i)
            if (text[i] == '\0') text[i] = ' ';
        bool matched = bad == 0 && regexec(&re, text, 0, nullptr, 0) == 0;
        if (bad == 0) regfree(&re);
        if (!matched) {
            char reason[2 * kTextMax + 200];
            if (bad != 0)
                std::snprintf(reason, sizeof reason,
                              "standard error: /%s/ is not an extended regular expression",
                              pattern);
            else
                std::snprintf(reason, sizeof reason,
                              "standard error does not match /%s/ (%zu bytes written; shown "
                              "below)",
                              pattern, n);
            write_all(2, text, n);
            text[std::min(n, kDetailMax - 1)] = '\0'; // the detail: its start
            char file[kFileMax];
            size_t file_len = strnlen(channel->err_file, kFileMax - 1);
            std::memcpy(file, channel->err_file, file_len);
            file[file_len] = '\0';
            test->is_fail = 1;
            store_texts(test, test->last_assert_cond, reason, file_len > 0 ? file : nullptr,
                        channel->err_line, nullptr, n > 0 ? text : nullptr);
            std::free(text);
            return;
        }
    }
    if (test->is_fail != 0) write_all(2, text, n);
    std::free(text);
}

} // namespace qk
