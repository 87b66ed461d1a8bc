// SPDX-License-Identifier: MIT
// The stack a call needs, on the first call of a process, from a signal
// handler on an alternate stack: for every row of the family table and every
// signal-safe destination (zq_vsnprintf, zq_vdprintf, zq_vcbprintf,
// zq_vprintf), a fresh lazily bound process (first_call, with the archive
// and with the shared library) makes its first call into the library from a
// handler on a stack of getauxval(AT_MINSIGSTKSZ) + the target + 512 bytes
// with an inaccessible page right below it, and measures the library's use
// on the painted stack. Nothing has been formatted, and no C library
// function the library calls has been called, before: a call through a
// lazily bound slot would run the dynamic linker's resolver on that stack.
//
// Targets of the optimised build: every conversion but the floats within
// 1 KiB through zq_vsnprintf and within kBufferedTarget through the buffered
// destinations (their 4 KiB buffer included); the floats (f, e, g, a, with
// and without L), the widest included, within 12 KiB. An unoptimised build has its own, larger figures.
#include "family_rows.hpp"
#include "under_asan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

#ifdef __OPTIMIZE__
constexpr size_t kStringTarget = 1024;
constexpr size_t kBufferedTarget = 4608; // 4.5 KiB: the 4 KiB buffer and 512 bytes of frames
constexpr size_t kFloatTarget = 12 * 1024;
#else // -O0 frames: 4343, 8247 and 13543 bytes measured (GCC 12, x86-64)
constexpr size_t kStringTarget = 5 * 1024;
constexpr size_t kBufferedTarget = 9 * 1024;
constexpr size_t kFloatTarget = 16 * 1024;
#endif

constexpr int kDestinations = 4;
const char *const kDestinationNames[kDestinations] = {"zq_vsnprintf", "zq_vdprintf", "zq_vcbprintf",
                                                      "zq_vprintf"};

bool is_positional(const zqtest::FamilyRow &row) {
    return std::strchr(row.format, '$') != nullptr;
}

size_t target_of(const zqtest::FamilyRow &row, int destination) {
    if (zqtest::uses_float(row)) return kFloatTarget;
    if (destination == 0) return kStringTarget;
    return kBufferedTarget; // positional formats too: their road keeps its state in the buffer
}

struct Run {
    int status = -1; // the wait status
    std::string report;
    size_t used = 0;
};

// Runs `program row destination target` with LD_BIND_NOW taken out of the
// environment; its standard error is the report.
Run run_first_call(const char *program, size_t row, int destination, size_t target) {
    Run r;
    std::string args[3] = {std::to_string(row), std::to_string(destination),
                           std::to_string(target)};
    char *argv[] = {const_cast<char *>(program), args[0].data(), args[1].data(), args[2].data(),
                    nullptr};
    std::vector<char *> env;
    for (char **e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "LD_BIND_NOW=", 12) != 0) env.push_back(*e);
    env.push_back(nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        r.report = std::string("pipe2: ") + std::strerror(errno);
        return r;
    }
    pid_t pid = fork();
    if (pid < 0) {
        r.report = std::string("fork: ") + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return r;
    }
    if (pid == 0) {
        dup2(fds[1], 2);
        execve(program, argv, env.data());
        _exit(127);
    }
    close(fds[1]);
    char chunk[4096];
    for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        r.report.append(chunk, static_cast<size_t>(n));
    }
    close(fds[0]);
    while (waitpid(pid, &r.status, 0) < 0 && errno == EINTR) {
    }
    size_t at = r.report.rfind(" bytes of stack");
    size_t from = at == std::string::npos ? at : r.report.rfind(": ", at);
    if (from != std::string::npos) r.used = std::strtoul(r.report.c_str() + from + 2, nullptr, 10);
    return r;
}

std::string describe(const Run &r) {
    std::string why;
    if (WIFSIGNALED(r.status)) {
        int sig = WTERMSIG(r.status);
        why = "killed by signal " + std::to_string(sig) +
              (sig == SIGSEGV ? " (the call ran into the guard page below the stack)" : "");
    } else if (WIFEXITED(r.status)) {
        why = "exit status " + std::to_string(WEXITSTATUS(r.status));
    } else {
        why = "no status";
    }
    return why + ": " + r.report;
}

struct Worst {
    size_t used = 0;
    const char *format = "";
    int destination = 0;
};

// Every row through every destination, each the first call of its process.
void check_first_calls(const char *program) {
    Worst worst[4]; // the string destination, the buffered ones, the floats, positional
    for (size_t row = 0; row < zqtest::kFamilyRowCount; ++row) {
        const zqtest::FamilyRow &r = zqtest::kFamilyRows[row];
        for (int dest = 0; dest < kDestinations; ++dest) {
            size_t target = target_of(r, dest);
            Run run = run_first_call(program, row, dest, target);
            EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
                << "row \"" << r.format << "\" through " << kDestinationNames[dest] << ": "
                << describe(run);
            Worst &w = worst[zqtest::uses_float(r) ? 2 : dest == 0 ? 0 : is_positional(r) ? 3 : 1];
            if (run.used > w.used) w = {run.used, r.format, dest};
        }
    }
    const char *kinds[4] = {"every conversion but the floats through zq_vsnprintf",
                            "every conversion but the floats through the buffered destinations",
                            "f, e, g, a (and with L) through any destination",
                            "positional formats through the buffered destinations"};
    const size_t targets[4] = {kStringTarget, kBufferedTarget, kFloatTarget, kBufferedTarget};
    std::string summary;
    for (int k = 0; k < 4; ++k) {
        summary += std::string(kinds[k]) + ": " + std::to_string(worst[k].used) +
                   " bytes at most (row \"" + worst[k].format + "\" through " +
                   kDestinationNames[worst[k].destination] + "; target " +
                   std::to_string(targets[k]) + ")\n";
        // the measure is real: every kind uses some stack
        EXPECT_GT(worst[k].used, 0u) << kinds[k];
    }
    std::printf("%s", summary.c_str());
    testing::Test::RecordProperty("stack", summary);
}

// Why the figures cannot be measured here, or null.
const char *skip_reason() {
#if defined(ZQ_TESTS_EMULATED)
    return "under qemu-user the signal frame and AT_MINSIGSTKSZ are the emulator's (its frame is "
           "about 3.6 KB whatever the platform); the stack figures are checked natively";
#elif defined(ZQ_UNDER_ASAN)
    return "the sanitizer build's redzones and unoptimised frames are not the library's stack "
           "figures; the optimised and debug builds check them";
#else
    return nullptr;
#endif
}

TEST(AltStack, FirstCallFromAHandlerWithTheArchive) {
    if (const char *why = skip_reason()) GTEST_SKIP() << why;
    check_first_calls(ZQ_FIRST_CALL_STATIC);
}

#ifdef ZQ_FIRST_CALL_SHARED
TEST(AltStack, FirstCallFromAHandlerWithTheSharedLibrary) {
    if (const char *why = skip_reason()) GTEST_SKIP() << why;
    check_first_calls(ZQ_FIRST_CALL_SHARED);
}
#endif

} // namespace
