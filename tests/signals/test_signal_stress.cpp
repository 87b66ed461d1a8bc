// SPDX-License-Identifier: MIT
// A timer signal whose handler prints, while the interrupted code is inside
// malloc and free: the handler runs every row of the conversion table
// (family_rows.hpp) through zq_snprintf (whole and cut), zq_dprintf,
// zq_cbprintf and zq_printf in turn, several rounds, and checks each result,
// each text and errno against what the same calls give outside the handler.
// A library that took the heap or a lock here would abort or deadlock; the
// run is bounded in ticks and iterations and happens in a child process that
// the parent kills if it hangs. (zq_asprintf allocates its result and is not
// for signal handlers.)
#include "family_rows.hpp"
#include "guarded_child.hpp"
#include "printf_family.hpp"
#include "zq_printf.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace {

using zqtest::FamilyRow;
using zqtest::kFamilyRowCount;
using zqtest::kFamilyRows;

constexpr int kDestinations = 4;
constexpr int kRounds = 3;
constexpr int kSentinelErrno = EDOM; // what errno holds before each call
const char *const kDestinationNames[kDestinations] = {"zq_vsnprintf", "zq_vdprintf", "zq_vcbprintf",
                                                      "zq_vprintf"};

struct Failure {
    int row;
    int destination;
    const char *what;
    int result;
    int err;
};

// Everything the handler reads and writes; set up before the timer starts.
struct Stress {
    const std::string *expected = nullptr; // per row, made outside the handler
    char *buffer = nullptr;                // zq_snprintf's target
    size_t buffer_size = 0;
    zqtest::Area sink_area; // what zq_cbprintf hands over
    int fd = -1;            // zq_dprintf's descriptor (descriptor 1 is another file)
    int target = 0;
    volatile sig_atomic_t ticks = 0;
    Failure failures[32];
    volatile sig_atomic_t failure_count = 0;
};

Stress *g_stress = nullptr; // the handler's only way to its state
int g_progress = -1;        // the report descriptor, for the progress lines

// "running tick T row R destination D" with write(2) alone.
void report_progress(int tick, int row, int dest) {
    char line[64];
    size_t n = 0;
    auto put = [&](const char *s) {
        while (*s != '\0')
            line[n++] = *s++;
    };
    auto put_number = [&](int v) {
        char digits[12];
        int k = 0;
        do {
            digits[k++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v > 0);
        while (k > 0)
            line[n++] = digits[--k];
    };
    put("running tick ");
    put_number(tick);
    put(" row ");
    put_number(row);
    put(" destination ");
    put_number(dest);
    line[n++] = '\n';
    ssize_t w;
    do
        w = write(g_progress, line, n);
    while (w < 0 && errno == EINTR);
}

void note(Stress &s, int row, int dest, const char *what, int result, int err) {
    if (s.failure_count < 32) s.failures[s.failure_count] = {row, dest, what, result, err};
    s.failure_count = s.failure_count + 1;
}

void on_tick(int) {
    Stress &s = *g_stress;
    const int saved_errno = errno;
    const int tick = s.ticks;
    if (tick >= s.target) return;
    s.ticks = tick + 1;
    const int row = tick % static_cast<int>(kFamilyRowCount);
    const int dest = (tick / static_cast<int>(kFamilyRowCount)) % kDestinations;
    const FamilyRow &r = kFamilyRows[row];
    const std::string &want = s.expected[row];
    const int len = static_cast<int>(want.size());
    report_progress(tick, row, dest);

    errno = kSentinelErrno;
    int n = -1;
    bool text_ok = true;
    switch (dest) {
    case 0: {
        zqtest::Buffer whole{s.buffer, s.buffer_size};
        n = r.call(zqtest::to_buffer(whole), r.format);
        text_ok = n == len && std::memcmp(s.buffer, want.data(), want.size()) == 0 &&
                  s.buffer[len] == '\0';
        if (text_ok) { // and cut in the middle
            size_t half = want.size() / 2 + 1;
            zqtest::Buffer cut{s.buffer, half};
            int m = r.call(zqtest::to_buffer(cut), r.format);
            text_ok = m == len && std::memcmp(s.buffer, want.data(), half - 1) == 0 &&
                      s.buffer[half - 1] == '\0';
        }
        break;
    }
    case 1: {
        zqtest::Descriptor d{s.fd};
        n = r.call(zqtest::to_descriptor(d), r.format); // the file is checked at the end
        break;
    }
    case 2: {
        s.sink_area.used = 0;
        zqtest::Sink sink{&zqtest::append_to_area, &s.sink_area};
        n = r.call(zqtest::to_sink(sink), r.format);
        text_ok = s.sink_area.used == want.size() &&
                  std::memcmp(s.sink_area.data, want.data(), want.size()) == 0;
        break;
    }
    default:
        n = r.call(zqtest::to_stdout(), r.format); // the file is checked at the end
        break;
    }
    const int err = errno;
    if (n != len)
        note(s, row, dest, "result", n, err);
    else if (!text_ok)
        note(s, row, dest, "text", n, err);
    else if (err != kSentinelErrno)
        note(s, row, dest, "errno changed", n, err);
    errno = saved_errno;
}

std::string read_file(int fd) {
    std::string text;
    char chunk[65536];
    ssize_t n;
    off_t at = 0;
    while ((n = pread(fd, chunk, sizeof chunk, at)) > 0) {
        text.append(chunk, static_cast<size_t>(n));
        at += n;
    }
    return text;
}

// The child: prepares the texts, starts the timer, churns the heap until
// the handler has run every row on every destination kRounds times.
int stress_child(int report) {
    std::vector<std::string> expected;
    for (const FamilyRow &row : kFamilyRows)
        expected.push_back(zqtest::zq_text(row));

    std::vector<char> buffer(1 << 16), sink_area(1 << 16);
    Stress s;
    s.expected = expected.data();
    s.buffer = buffer.data();
    s.buffer_size = buffer.size();
    s.sink_area.data = sink_area.data();
    s.sink_area.size = sink_area.size();
    s.fd = memfd_create("zq-stress-dprintf", 0);
    int out = memfd_create("zq-stress-printf", 0);
    if (s.fd < 0 || out < 0 || dup2(out, 1) < 0) return 90;
    s.target = static_cast<int>(kFamilyRowCount) * kDestinations * kRounds;
    g_stress = &s;
    g_progress = report;

    struct sigaction on_alarm {};
    on_alarm.sa_handler = on_tick;
    sigemptyset(&on_alarm.sa_mask);
    on_alarm.sa_flags = SA_RESTART;
    sigaction(SIGALRM, &on_alarm, nullptr);
    itimerval every{{0, 100}, {0, 100}};
    setitimer(ITIMER_REAL, &every, nullptr);

    // Blocks of many sizes, small bins to mmap'ed ones, held in a ring.
    void *held[64] = {};
    uint32_t x = 12345;
    long iterations = 0;
    constexpr long kMaxIterations = 400000000;
    while (s.ticks < s.target && iterations < kMaxIterations) {
        x = x * 1664525u + 1013904223u;
        size_t size = (x >> 28) == 0 ? 200000 + (x & 0xffff) : 1 + ((x >> 8) & 0x1fff);
        void *&slot = held[(x >> 16) & 63];
        std::free(slot);
        slot = std::malloc(size);
        if (slot != nullptr) static_cast<char *>(slot)[size - 1] = static_cast<char>(x);
        ++iterations;
    }
    itimerval stop{};
    setitimer(ITIMER_REAL, &stop, nullptr);
    signal(SIGALRM, SIG_IGN);
    for (void *p : held)
        std::free(p);

    int status = 0;
    if (s.ticks < s.target) {
        zqtest::child_report(report, "only %d of %d handler runs in %ld heap iterations",
                             static_cast<int>(s.ticks), s.target, iterations);
        status = 1;
    }
    for (int k = 0; k < s.failure_count && k < 32; ++k) {
        const Failure &f = s.failures[k];
        zqtest::child_report(report,
                             "row \"%s\" through %s in the handler: %s (result %d, "
                             "errno %d, want %zu characters)",
                             kFamilyRows[f.row].format, kDestinationNames[f.destination], f.what,
                             f.result, f.err, expected[f.row].size());
        status = 1;
    }
    // The descriptors got, in order, the texts of the ticks that wrote to them.
    std::string want_fd, want_out;
    for (int tick = 0; tick < s.ticks; ++tick) {
        int row = tick % static_cast<int>(kFamilyRowCount);
        int dest = (tick / static_cast<int>(kFamilyRowCount)) % kDestinations;
        if (dest == 1) want_fd += expected[row];
        if (dest == 3) want_out += expected[row];
    }
    if (read_file(s.fd) != want_fd) {
        zqtest::child_report(report, "zq_vdprintf's file differs from the rows' texts");
        status = 1;
    }
    if (read_file(out) != want_out) {
        zqtest::child_report(report, "zq_vprintf's file differs from the rows' texts");
        status = 1;
    }
    zqtest::child_report(report, "%d handler runs, %ld heap iterations", static_cast<int>(s.ticks),
                         iterations);
    return status;
}

TEST(SignalStress, HandlerPrintsWhileTheProgramIsInMalloc) {
    zqtest::ChildOutcome outcome = zqtest::run_guarded_child(stress_child, 120);
    std::string last;
    size_t at = outcome.report.rfind("running tick ");
    int tick = 0, row = 0, dest = 0;
    if (at != std::string::npos &&
        std::sscanf(outcome.report.c_str() + at, "running tick %d row %d destination %d", &tick,
                    &row, &dest) == 3 &&
        row >= 0 && row < static_cast<int>(kFamilyRowCount) && dest >= 0 && dest < kDestinations)
        last = std::string("the handler's last call: row \"") + kFamilyRows[row].format +
               "\" through " + kDestinationNames[dest] + "\n";
    EXPECT_TRUE(outcome.clean()) << outcome.describe() << (outcome.clean() ? "" : last);
    RecordProperty("child", outcome.report);
}

} // namespace
