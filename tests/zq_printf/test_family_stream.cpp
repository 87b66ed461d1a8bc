// SPDX-License-Identifier: MIT
// The stdio stream destination (zq_fprintf, zq_vfprintf): its output keeps
// its order among the C library's calls on the same stream, one call's
// output is never split by another thread's, and a stream that fails gives
// -1 with the stream's errno. The table rows run through it with the other
// destinations (test_family_differential.cpp).
#include "zq_printf.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

int via_v(FILE *f, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int r = zq_vfprintf(f, fmt, ap);
    va_end(ap);
    return r;
}

// Runs fn in a child whose descriptor 1 (and so stdout) is a fresh
// in-memory file, fully buffered; the child flushes stdout and exits with
// fn's status. Returns what reached the file, or "<child failed N>".
template <class Fn> std::string child_stdout(Fn fn) {
    int file = memfd_create("zq-stream", 0);
    if (file < 0) return "<memfd_create failed>";
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) return "<fork failed>";
    if (pid == 0) {
        if (dup2(file, 1) < 0) _exit(90);
        static char buf[1 << 16];
        if (std::setvbuf(stdout, buf, _IOFBF, sizeof buf) != 0) _exit(91);
        int status = fn();
        if (std::fflush(stdout) != 0) _exit(92);
        _exit(status);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::string out;
    off_t size = lseek(file, 0, SEEK_END);
    if (size > 0) {
        out.resize(static_cast<size_t>(size));
        if (pread(file, out.data(), out.size(), 0) != size) out = "<short read>";
    }
    close(file);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "<child failed " + std::to_string(status) + ">";
    return out;
}

// printf, fputs, putchar and zq_fprintf on stdout redirected to a file: the
// output comes out in the order of the calls, across the stream's buffer
// (a 6000-character field) and after an explicit fflush in the middle.
TEST(FamilyStream, KeepsItsOrderAmongStdioCallsOnStdout) {
    std::string out = child_stdout([] {
        for (int i = 0; i < 300; ++i) {
            if (std::printf("p%d ", i) < 0) return 1;
            if (zq_fprintf(stdout, "z%d ", i) != static_cast<int>(std::to_string(i).size()) + 2)
                return 2;
            if (i % 7 == 0 && std::fputs("[f]", stdout) < 0) return 3;
            if (i % 50 == 0 && via_v(stdout, "%6000d|", i) != 6001) return 4;
            if (i == 150 && std::fflush(stdout) != 0) return 5;
            std::putchar('\n');
        }
        return 0;
    });
    std::string want;
    char tmp[64];
    for (int i = 0; i < 300; ++i) {
        std::snprintf(tmp, sizeof tmp, "p%d z%d ", i, i);
        want += tmp;
        if (i % 7 == 0) want += "[f]";
        if (i % 50 == 0) {
            std::string field = std::to_string(i);
            want += std::string(6000 - field.size(), ' ') + field + "|";
        }
        want += '\n';
    }
    ASSERT_EQ(out.size(), want.size()) << out.substr(0, 200);
    EXPECT_TRUE(out == want);
}

// Threads printing lines longer than the call's buffer into one stream:
// every line arrives whole, however the calls interleave.
TEST(FamilyStream, OneCallIsNeverSplitByAnotherThread) {
    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    constexpr int kThreads = 4, kLines = 300, kLength = 9000;
    std::vector<std::thread> threads;
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([f, t, &failures] {
            for (int k = 0; k < kLines; ++k)
                if (zq_fprintf(f, "%c%*d\n", 'a' + t, kLength - 1, k) != kLength + 1)
                    ++failures[t];
        });
    for (auto &th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
    ASSERT_EQ(std::fflush(f), 0);
    std::rewind(f);
    std::vector<int> next(kThreads, 0);
    std::vector<char> line(kLength + 2);
    int lines = 0;
    while (std::fgets(line.data(), static_cast<int>(line.size()), f) != nullptr) {
        ++lines;
        ASSERT_EQ(std::strlen(line.data()), static_cast<size_t>(kLength + 1)) << "line " << lines;
        int t = line[0] - 'a';
        ASSERT_TRUE(t >= 0 && t < kThreads) << "line " << lines;
        // each thread's lines arrive in its own order, and whole
        ASSERT_EQ(std::atoi(line.data() + 1), next[t]) << "line " << lines;
        ++next[t];
    }
    EXPECT_EQ(lines, kThreads * kLines);
    std::fclose(f);
}

// A cookie stream whose writes fail with a chosen errno (0: none set).
struct Refusing {
    int err;
    size_t taken = 0; // bytes accepted before the writes start failing
    size_t budget;
};

FILE *refusing_stream(Refusing &r, int mode) {
    cookie_io_functions_t io{};
    io.write = [](void *c, const char *, size_t n) -> ssize_t {
        auto *r = static_cast<Refusing *>(c);
        if (r->taken + n > r->budget) {
            errno = r->err;
            return -1;
        }
        r->taken += n;
        return static_cast<ssize_t>(n);
    };
    FILE *f = fopencookie(&r, "w", io);
    if (f != nullptr) std::setvbuf(f, nullptr, mode, mode == _IONBF ? 0 : 512);
    return f;
}

TEST(FamilyStream, AFailingStreamGivesMinusOneWithItsErrno) {
    struct Row {
        const char *what;
        int err;       // what the stream's writes set
        size_t budget; // bytes the stream takes before failing
        int mode;
        int want; // errno the call must report
    };
    const Row rows[] = {
        {"unbuffered, the first chunk refused", ENOSPC, 0, _IONBF, ENOSPC},
        {"unbuffered, a later chunk refused", EDQUOT, 5000, _IONBF, EDQUOT},
        {"buffered, refused when the buffer fills", EFBIG, 2048, _IOFBF, EFBIG},
        {"no errno from the stream", 0, 0, _IONBF, EIO},
    };
    for (const Row &row : rows) {
        Refusing r{row.err, 0, row.budget};
        FILE *f = refusing_stream(r, row.mode);
        ASSERT_NE(f, nullptr);
        errno = 0;
        int n = zq_fprintf(f, "%s:%20000d", "head", 1);
        int err = errno;
        EXPECT_EQ(n, -1) << row.what;
        EXPECT_EQ(err, row.want) << row.what << ": " << std::strerror(err);
        std::fclose(f);
    }
}

TEST(FamilyStream, AReadOnlyStreamIsEbadf) {
    FILE *f = std::fopen("/dev/null", "r");
    ASSERT_NE(f, nullptr);
    errno = 0;
    EXPECT_EQ(zq_fprintf(f, "%d", 42), -1);
    EXPECT_EQ(errno, EBADF);
    std::fclose(f);
}

// A stream already oriented to wide characters takes no bytes (fwrite
// writes nothing and sets no errno): -1 with EIO, as the header says.
TEST(FamilyStream, AWideOrientedStreamIsEio) {
    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    ASSERT_GT(fwide(f, 1), 0);
    errno = 0;
    EXPECT_EQ(zq_fprintf(f, "%s", "bytes"), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(std::ftell(f), 0);
    std::fclose(f);
}

TEST(FamilyStream, NullStreamOrFormatIsEinval) {
    errno = 0;
    EXPECT_EQ(zq_fprintf(nullptr, "%d", 1), -1);
    EXPECT_EQ(errno, EINVAL);
    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    errno = 0;
    EXPECT_EQ(via_v(f, nullptr), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(std::ftell(f), 0);
    std::fclose(f);
}

// A refused field (EOVERFLOW) stops the call: the output before it still
// reaches the stream, none of the field does.
TEST(FamilyStream, OutputBeforeARefusedFieldStillArrives) {
    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    errno = 0;
    EXPECT_EQ(zq_fprintf(f, "kept%*d", INT_MAX, 1), -1);
    EXPECT_EQ(errno, EOVERFLOW);
    EXPECT_EQ(std::ftell(f), 4);
    std::fclose(f);
}

} // namespace
