// SPDX-License-Identifier: MIT
// The printf family's heap use, seen through the link-time wrappers of
// malloc, calloc, realloc and free: zq_printf, zq_dprintf, zq_snprintf and
// zq_cbprintf (and their v-forms) make no heap call on any path, every
// conversion with flags, widths, precisions and lengths included, failures
// too; zq_asprintf allocates its result and nothing else, and when an
// allocation fails it returns -1 with ENOMEM, a null text and no leak.
#include "alloc_fault.hpp"
#include "conv_random.hpp"
#include "family_rows.hpp"
#include "printf_family.hpp"
#include "zq_printf.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using zqtest::FamilyRow;
using zqtest::HeapCall;
using zqtest::HeapLog;
using zqtest::kFamilyRows;
using zqtest::Printer;

std::string describe(const HeapLog &log) {
    static const char *const kNames[] = {"malloc", "calloc", "realloc", "free"};
    std::string s = std::to_string(log.count) + " heap call(s):";
    for (long k = 0; k < log.count && k < HeapLog::kMaxLogged; ++k)
        s += std::string(" ") + kNames[log.calls[k].kind] + "(" +
             std::to_string(log.calls[k].size) + ")";
    return s;
}

// The destinations that must not touch the heap, each ready to take a
// Printer call; the descriptor goes to /dev/null, and so does descriptor 1
// while a call runs (enter/leave), so that gtest's own reports still show.
class NoHeapDestinations {
  public:
    NoHeapDestinations() : buffer_(1 << 16) {
        null_fd_ = open("/dev/null", O_WRONLY);
        saved_stdout_ = dup(1);
        buf_ = {buffer_.data(), buffer_.size()};
        fd_ = {null_fd_};
        sink_ = {[](void *ctx, const char *, size_t len) {
                     *static_cast<size_t *>(ctx) += len;
                     return 0;
                 },
                 &handed_};
    }
    ~NoHeapDestinations() {
        close(saved_stdout_);
        close(null_fd_);
    }
    void enter() {
        std::fflush(stdout);
        dup2(null_fd_, 1);
    }
    void leave() { dup2(saved_stdout_, 1); }

    static constexpr int kCount = 4;
    static const char *name(int k) {
        static const char *const kNames[] = {"zq_vsnprintf", "zq_vdprintf", "zq_vcbprintf",
                                             "zq_vprintf"};
        return kNames[k];
    }
    Printer printer(int k) {
        switch (k) {
        case 0:
            return zqtest::to_buffer(buf_);
        case 1:
            return zqtest::to_descriptor(fd_);
        case 2:
            return zqtest::to_sink(sink_);
        default:
            return zqtest::to_stdout();
        }
    }

  private:
    std::vector<char> buffer_;
    int null_fd_ = -1;
    int saved_stdout_ = -1;
    size_t handed_ = 0;
    zqtest::Buffer buf_{};
    zqtest::Descriptor fd_{};
    zqtest::Sink sink_{};
};

// Runs call(printer) on every no-heap destination with the log open; each
// must return `want` and make no heap call.
template <class Call>
void expect_no_heap(NoHeapDestinations &dest, const Call &call, int want, const std::string &what) {
    for (int k = 0; k < NoHeapDestinations::kCount; ++k) {
        Printer p = dest.printer(k);
        dest.enter();
        zqtest::open_heap_log();
        int r = call(p);
        HeapLog log = zqtest::close_heap_log();
        dest.leave();
        EXPECT_EQ(log.count, 0) << what << " through " << NoHeapDestinations::name(k) << ": "
                                << describe(log);
        EXPECT_EQ(r, want) << what << " through " << NoHeapDestinations::name(k);
    }
}

TEST(HeapCalls, NoneForAnyRowOfTheTable) {
    NoHeapDestinations dest;
    for (const FamilyRow &row : kFamilyRows) {
        int want = static_cast<int>(zqtest::expected_text(row).size());
        expect_no_heap(
            dest, [&](const Printer &p) { return row.call(p, row.format); }, want,
            std::string("row \"") + row.format + '"');
    }
}

TEST(HeapCalls, NoneForRandomDirectives) {
    // Flags, widths, precisions, "*" and lengths in every combination the
    // conversion differential test draws, documented differences included.
    NoHeapDestinations dest;
    zqtest::Generator gen(zqtest::seed_from_environment() ^ 0x4ea9);
    for (int i = 0; i < 4000 && !HasFailure(); ++i) {
        zqtest::Directive d = gen.next();
        auto call = [&d](const Printer &p) {
            auto forward = [&p](const char *f, auto... v) { return p(f, v...); };
            return zqtest::apply_args(forward, d.format.c_str(), d.args.data(), d.nargs);
        };
        zqtest::Buffer measure{nullptr, 0};
        int want = call(zqtest::to_buffer(measure));
        expect_no_heap(dest, call, want, zqtest::describe(d));
    }
}

TEST(HeapCalls, NoneForFloatsWithEveryFlagWidthAndPrecision) {
    NoHeapDestinations dest;
    const char *const kFlags[] = {"", "-", "+", " ", "0", "#", "-+ 0#"};
    const char *const kWidths[] = {"", "1", "30", "5000"};
    const char *const kPrecisions[] = {"", ".0", ".3", ".60", ".1100"};
    const double kDoubles[] = {0.0, 0.1, -1e300, DBL_TRUE_MIN, 1e22, -INFINITY, NAN};
    const long double kLongs[] = {0.1L,
                                  -LDBL_MAX,
                                  LDBL_MIN,
                                  LDBL_TRUE_MIN,
                                  std::ldexp(1.0L, LDBL_MAX_EXP - 2),
                                  std::ldexp(1.0L, LDBL_MIN_EXP + 3) * 3};
    for (const char *flags : kFlags)
        for (const char *width : kWidths)
            for (const char *precision : kPrecisions) {
                std::string f = std::string("%") + flags + width + precision + "f";
                std::string lf = std::string("%") + flags + width + precision + "Lf";
                for (double v : kDoubles) {
                    auto call = [&](const Printer &p) { return p(f.c_str(), v); };
                    zqtest::Buffer measure{nullptr, 0};
                    expect_no_heap(dest, call, call(zqtest::to_buffer(measure)), f);
                }
                for (long double v : kLongs) {
                    auto call = [&](const Printer &p) { return p(lf.c_str(), v); };
                    zqtest::Buffer measure{nullptr, 0};
                    expect_no_heap(dest, call, call(zqtest::to_buffer(measure)), lf);
                }
                if (HasFailure()) return;
            }
}

TEST(HeapCalls, NoneOnTheFailurePaths) {
    int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    char buf[8];
    struct Row {
        const char *name;
        int (*call)(int full, char *buf);
    };
    const Row rows[] = {
        {"write fails", [](int fd, char *) { return zq_dprintf(fd, "%c%5%%s", 0, "x"); }},
        {"bad descriptor", [](int, char *) { return zq_dprintf(-1, "%.20Lf", LDBL_MAX); }},
        {"count past INT_MAX", [](int, char *b) { return zq_snprintf(b, 8, "a%2147483647d", 1); }},
        {"sink refuses",
         [](int, char *) {
             return zq_cbprintf([](void *, const char *, size_t) { return -1; }, nullptr,
                                "%5000d%.16445Lf", 1, LDBL_TRUE_MIN);
         }},
        {"null format", [](int, char *b) { return zq_snprintf(b, 8, nullptr); }},
    };
    for (const Row &row : rows) {
        zqtest::open_heap_log();
        int r = row.call(full, buf);
        HeapLog log = zqtest::close_heap_log();
        EXPECT_EQ(r, -1) << row.name;
        EXPECT_EQ(log.count, 0) << row.name << ": " << describe(log);
    }
    close(full);
}

// ---- zq_asprintf ----

// The log of one successful zq_asprintf call shows only its result: an
// allocation and reallocations of that one block, ending at `text`.
void expect_only_the_result(const HeapLog &log, const char *text, const std::string &what) {
    ASSERT_GE(log.count, 1) << what;
    ASSERT_LE(log.count, HeapLog::kMaxLogged) << what << ": " << describe(log);
    void *block = nullptr;
    for (long k = 0; k < log.count; ++k) {
        const HeapCall &c = log.calls[k];
        ASSERT_NE(c.kind, HeapCall::Free) << what << ": " << describe(log);
        if (c.kind == HeapCall::Realloc)
            ASSERT_EQ(c.in, block) << what << ": a second block, " << describe(log);
        else
            ASSERT_EQ(block, nullptr) << what << ": a second block, " << describe(log);
        block = c.out;
    }
    EXPECT_EQ(block, text) << what;
}

TEST(HeapCalls, AsprintfAllocatesOnlyItsResult) {
    for (const FamilyRow &row : kFamilyRows) {
        std::string want = zqtest::expected_text(row);
        zqtest::Heap heap;
        zqtest::open_heap_log();
        int r = row.call(zqtest::to_heap(heap), row.format);
        HeapLog log = zqtest::close_heap_log();
        std::string what = std::string("row \"") + row.format + '"';
        EXPECT_EQ(r, static_cast<int>(want.size())) << what;
        ASSERT_NE(heap.text, nullptr) << what;
        expect_only_the_result(log, heap.text, what);
        EXPECT_EQ(std::memcmp(heap.text, want.data(), want.size()), 0) << what;
        std::free(heap.text);
    }
}

// The result grows by doubling as the call buffer drains into it: 1 MiB of
// output takes a number of heap calls in proportion to its logarithm (20
// doublings would reach it from one byte), not one per drained buffer (256).
TEST(HeapCalls, AsprintfGrowsItsResultByDoubling) {
    constexpr int kSize = 1 << 20;
    char *text = nullptr;
    zqtest::open_heap_log();
    int r = zq_asprintf(&text, "%*d", kSize, 7);
    HeapLog log = zqtest::close_heap_log();
    ASSERT_EQ(r, kSize);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text[kSize - 1], '7');
    EXPECT_EQ(text[kSize], '\0');
    EXPECT_EQ(std::strspn(text, " "), static_cast<size_t>(kSize - 1));
    EXPECT_LE(log.count, 22) << describe(log);
    expect_only_the_result(log, text, "1 MiB");
    std::free(text);
}

TEST(HeapCalls, AsprintfWhenAnAllocationFails) {
    // Every allocation of the call may fail: -1 with ENOMEM and a null text
    // (the sanitizer build checks that the partial text is released), or,
    // when the failure hit nothing, the right text.
    for (const FamilyRow &row : kFamilyRows) {
        std::string want = zqtest::expected_text(row);
        std::string what = std::string("row \"") + row.format + '"';
        for (long k = 0;; ++k) {
            zqtest::Heap heap;
            heap.text = const_cast<char *>(what.c_str()); // must be replaced
            zqtest::arm_alloc_failure(k, false);
            errno = 0;
            int r = row.call(zqtest::to_heap(heap), row.format);
            int err = errno;
            long seen = zqtest::disarm_alloc_failure();
            if (r >= 0) {
                EXPECT_EQ(r, static_cast<int>(want.size())) << what << " allocation " << k;
                ASSERT_NE(heap.text, nullptr) << what << " allocation " << k;
                EXPECT_EQ(std::memcmp(heap.text, want.data(), want.size()), 0) << what;
                std::free(heap.text);
            } else {
                EXPECT_EQ(r, -1) << what << " allocation " << k;
                EXPECT_EQ(err, ENOMEM) << what << " allocation " << k;
                EXPECT_EQ(heap.text, nullptr) << what << " allocation " << k;
            }
            if (seen <= k) break;
        }
    }
}

TEST(HeapCalls, AsprintfWithNoMemoryAtAll) {
    char *text = reinterpret_cast<char *>(&text);
    zqtest::arm_alloc_failure(0, true);
    errno = 0;
    int r = zq_asprintf(&text, "%s", "");
    int err = errno;
    zqtest::disarm_alloc_failure();
    EXPECT_EQ(r, -1);
    EXPECT_EQ(err, ENOMEM);
    EXPECT_EQ(text, nullptr);
}

} // namespace
