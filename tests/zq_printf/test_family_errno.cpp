// errno is left as it was when a call succeeds: for every row of the
// conversion table on every destination, when zq_snprintf cuts the output,
// and when a timer signal keeps interrupting the writes into a pipe (the
// retried EINTR must not be left behind).
#include "capture.hpp"
#include "family_rows.hpp"
#include "printf_family.hpp"
#include "zq_printf.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using zqtest::FamilyRow;
using zqtest::kFamilyRows;
using zqtest::Printer;

TEST(FamilyErrno, UnchangedBySuccessfulCalls) {
    int null_fd = open("/dev/null", O_WRONLY);
    ASSERT_GE(null_fd, 0);
    std::vector<char> buffer(1 << 16);
    size_t handed = 0;
    zqtest::Buffer whole{buffer.data(), buffer.size()};
    zqtest::Buffer cut{buffer.data(), 3};
    zqtest::Buffer measure{nullptr, 0};
    zqtest::Descriptor fd{null_fd};
    zqtest::Sink sink{[](void *ctx, const char *, size_t len) {
                          *static_cast<size_t *>(ctx) += len;
                          return 0;
                      },
                      &handed};
    zqtest::Heap heap;
    struct Destination {
        const char *name;
        Printer printer;
    };
    const Destination destinations[] = {
        {"zq_vsnprintf", zqtest::to_buffer(whole)},
        {"zq_vsnprintf cut", zqtest::to_buffer(cut)},
        {"zq_vsnprintf measuring", zqtest::to_buffer(measure)},
        {"zq_vdprintf", zqtest::to_descriptor(fd)},
        {"zq_vcbprintf", zqtest::to_sink(sink)},
        {"zq_vasprintf", zqtest::to_heap(heap)},
    };
    for (const FamilyRow &row : kFamilyRows) {
        for (const Destination &d : destinations) {
            for (int before : {0, EDOM, ENOENT}) {
                errno = before;
                int r = row.call(d.printer, row.format);
                int after = errno;
                EXPECT_GE(r, 0) << row.format << " through " << d.name;
                EXPECT_EQ(after, before) << "row \"" << row.format << "\" through " << d.name;
                std::free(heap.text);
                heap.text = nullptr;
            }
        }
        auto out = zqtest::capture_stdout([&] {
            errno = EDOM;
            int r = row.call(zqtest::to_stdout(), row.format);
            return errno == EDOM ? r : -2;
        });
        EXPECT_GE(out.result, 0) << "row \"" << row.format << "\" through zq_vprintf";
    }
    close(null_fd);
}

// A pipe of the smallest size that a slow reader drains while a timer
// signal, whose handler does not restart system calls, keeps arriving.
class InterruptedPipe : public ::testing::Test {
  protected:
    static inline volatile sig_atomic_t ticks = 0;

    void SetUp() override {
        struct sigaction on_alarm {};
        on_alarm.sa_handler = [](int) { ticks = ticks + 1; };
        sigemptyset(&on_alarm.sa_mask);
        on_alarm.sa_flags = 0; // no SA_RESTART: a blocked write fails with EINTR
        sigaction(SIGALRM, &on_alarm, &old_);
        ASSERT_EQ(pipe(p_), 0);
        fcntl(p_[1], F_SETPIPE_SZ, 4096);
        reader_ = std::thread([this] {
            sigset_t block;
            sigemptyset(&block);
            sigaddset(&block, SIGALRM);
            pthread_sigmask(SIG_BLOCK, &block, nullptr); // the writer takes the signals
            char chunk[512];
            ssize_t n;
            while ((n = read(p_[0], chunk, sizeof chunk)) > 0) {
                got_.append(chunk, static_cast<size_t>(n));
                usleep(50);
            }
        });
        ticks = 0;
        itimerval every{{0, 200}, {0, 200}};
        setitimer(ITIMER_REAL, &every, nullptr);
    }

    // Stops the timer and the reader; returns what the pipe carried.
    std::string finish() {
        itimerval stop{};
        setitimer(ITIMER_REAL, &stop, nullptr);
        sigaction(SIGALRM, &old_, nullptr);
        close(p_[1]);
        reader_.join();
        close(p_[0]);
        return got_;
    }

    int writer() const { return p_[1]; }

  private:
    struct sigaction old_ {};
    int p_[2] = {-1, -1};
    std::thread reader_;
    std::string got_;
};

std::string long_text() {
    std::string text(300000, 'y');
    for (size_t k = 0; k < text.size(); k += 89)
        text[k] = static_cast<char>('A' + k % 26);
    return text;
}

TEST_F(InterruptedPipe, DprintfLeavesNoEintrBehind) {
    const std::string text = long_text();
    errno = 0;
    int r = zq_dprintf(writer(), "%s%5000d", text.c_str(), 7);
    int err = errno;
    int seen = ticks;
    std::string got = finish();
    EXPECT_GT(seen, 0) << "no signal arrived during the call";
    EXPECT_EQ(r, static_cast<int>(text.size()) + 5000);
    EXPECT_EQ(err, 0) << "errno " << err << " (" << strerror(err) << ") after a successful call";
    EXPECT_TRUE(got == text + std::string(4999, ' ') + "7");
}

TEST_F(InterruptedPipe, PrintfLeavesNoEintrBehind) {
    const std::string text = long_text();
    auto [r, err] = zqtest::with_stdout_fd(writer(), [&] {
        errno = EDOM;
        int n = zq_printf("%.*s|%.3000f", static_cast<int>(text.size()), text.c_str(), 0.5);
        return errno == EDOM ? n : -2; // the sentinel must survive
    });
    (void)err;
    int seen = ticks;
    std::string got = finish();
    EXPECT_GT(seen, 0) << "no signal arrived during the call";
    EXPECT_EQ(r, static_cast<int>(text.size()) + 1 + 3002) << "-2: errno changed";
    EXPECT_EQ(got.size(), text.size() + 1 + 3002);
}

} // namespace
