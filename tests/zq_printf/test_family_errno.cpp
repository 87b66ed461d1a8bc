// SPDX-License-Identifier: MIT
// errno is left as it was when a call succeeds: for every row of the
// conversion table on every destination, when zq_snprintf cuts the output,
// and when a timer signal keeps interrupting the writes into a pipe (the
// retried EINTR must not be left behind).
#include "capture.hpp"
#include "family_rows.hpp"
#include "interrupted_pipe.hpp"
#include "printf_family.hpp"
#include "zq_printf.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using zqtest::FamilyRow;
using zqtest::kFamilyRows;
using zqtest::Printer;

// Sets errno to a known value, makes one call and compares errno straight afterwards, since later
// library calls could change it. The first test crosses the shared conversion rows with a list of
// destinations wrapped as Printer objects, and handles stdout separately because its output has to
// be captured. The fixture tests then send long output through a pipe that must be started before
// the call and finished afterwards to collect the text.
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
    zqtest::Stream stream{std::fopen("/dev/null", "w")};
    ASSERT_NE(stream.file, nullptr);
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
        {"zq_vfprintf", zqtest::to_stream(stream)},
    };
    for (const FamilyRow &row : kFamilyRows) {
        for (const Destination &d : destinations) {
            // Starting from 0 exposes an errno that was set and left behind; starting from EDOM or
            // ENOENT also exposes one that was cleared.
            for (int before : {0, EDOM, ENOENT}) {
                errno = before;
                int r = row.call(d.printer, row.format);
                int after = errno;
                EXPECT_GE(r, 0) << row.format << " through " << d.name;
                EXPECT_EQ(after, before) << "row \"" << row.format << "\" through " << d.name;
                // Only the heap destination fills this pointer, so for the others free gets null
                // and does nothing. Resetting it keeps the next pass from freeing the same block
                // twice.
                std::free(heap.text);
                heap.text = nullptr;
            }
        }
        auto out = zqtest::capture_stdout([&] {
            errno = EDOM;
            int r = row.call(zqtest::to_stdout(), row.format);
            // errno is tested inside the lambda, before the capture code can disturb it. A change
            // becomes -2, which fails the check below and differs from the -1 of a failed call.
            return errno == EDOM ? r : -2;
        });
        EXPECT_GE(out.result, 0) << "row \"" << row.format << "\" through zq_vprintf";
    }
    std::fclose(stream.file);
    close(null_fd);
}

// The cases that write into an InterruptedPipe.
class InterruptedPipe : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(pipe_.start()); }
    int writer() const { return pipe_.writer(); }
    int ticks() const { return pipe_.ticks(); }
    std::string finish() { return pipe_.finish(); }

  private:
    zqtest::InterruptedPipe pipe_;
};

// Every 89th character is a letter that varies with its position (index 0 gives 'A', index 89
// gives 'L' as 89 % 26 is 11), so lost or repeated pieces show up in a comparison.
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
    // Saved before ticks() and finish(), which may make calls that change errno.
    int err = errno;
    int seen = ticks();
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
        // The field 0.5 at precision 3000 takes 3002 characters, "0." and 3000 digits; the bar
        // adds one more, giving 303003 in total.
        int n = zq_printf("%.*s|%.3000f", static_cast<int>(text.size()), text.c_str(), 0.5);
        return errno == EDOM ? n : -2; // the sentinel must survive
    });
    (void)err;
    int seen = ticks();
    std::string got = finish();
    EXPECT_GT(seen, 0) << "no signal arrived during the call";
    EXPECT_EQ(r, static_cast<int>(text.size()) + 1 + 3002) << "-2: errno changed";
    EXPECT_EQ(got.size(), text.size() + 1 + 3002);
}

} // namespace
