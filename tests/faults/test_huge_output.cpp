// Output of exactly INT_MAX characters is the largest a call can report: it
// prints, to /dev/null, with bounded memory; one character more is refused
// with EOVERFLOW before anything is written.
#include "capture.hpp"
#include "zq_printf.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define ZQ_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZQ_UNDER_ASAN 1
#endif
#endif

namespace {

// Runs body in a child with descriptor 1 on /dev/null and, outside the
// sanitizer build, an address space capped 64 MiB above what it uses; the
// child's exit status is the body's result.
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

TEST(HugeOutput, ExactlyIntMaxCharactersPrint) {
    struct Row {
        const char *name;
        int (*call)();
    };
    const Row rows[] = {
        {"width from digits", [] { return zq_printf("%2147483647d", 7); }},
        {"width from *", [] { return zq_printf("%*d", INT_MAX, 7); }},
        {"left-justified", [] { return zq_printf("%-*d", INT_MAX, 7); }},
        {"negative * width", [] { return zq_printf("%*s", -INT_MAX, "abc"); }},
        {"precision from digits", [] { return zq_printf("%.2147483647u", 7u); }},
        {"precision from *", [] { return zq_printf("%.*x", INT_MAX, 7u); }},
        {"float precision", [] { return zq_printf("%.*f", INT_MAX - 2, 1.0); }},
        {"percent", [] { return zq_printf("%2147483647%"); }},
    };
    for (const Row &row : rows)
        EXPECT_EQ(in_capped_child([&] { return row.call() == INT_MAX ? 0 : 1; }), 0) << row.name;
}

TEST(HugeOutput, OneMoreIsOverflow) {
    struct Row {
        const char *name;
        int (*call)();
    };
    const Row rows[] = {
        {"text then a full field", [] { return zq_printf("a%2147483647d", 7); }},
        {"INT_MIN * width", [] { return zq_printf("%*d", INT_MIN, 7); }},
        {"digit run past INT_MAX", [] { return zq_printf("x%99999999999999999999d", 7); }},
        {"float field", [] { return zq_printf("%.*f", INT_MAX - 1, 1.0); }},
        {"two fields", [] { return zq_printf("%2000000000d%2000000000d", 1, 2); }},
    };
    for (const Row &row : rows)
        EXPECT_EQ(in_capped_child([&] {
                      int r = row.call();
                      return r == -1 && errno == EOVERFLOW ? 0 : 1;
                  }),
                  0)
            << row.name;

    // Nothing of a refused field is written; only the text before it.
    auto c = zqtest::capture_stdout([] { return zq_printf("ab%*d", INT_MIN, 7); });
    EXPECT_EQ(c.result, -1);
    EXPECT_EQ(c.err, EOVERFLOW);
    EXPECT_LE(c.out.size(), 2u);
}

} // namespace
