// SPDX-License-Identifier: MIT
// Partial writes: 1 MiB through every destination that writes to a
// descriptor, into a stream socket whose small send buffer and interrupting
// timer make writes return short at any count (interrupted_socket.hpp).
// Every byte must arrive once, in order: a retry that resends the start of
// its chunk, or skips its rest, shows at the first partial write.
#include "interrupted_socket.hpp"
#include "record.hpp"
#include "zq_printf.h"
#include "zq_steps.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cstddef>
#include <string>
#include <unistd.h>

namespace {

constexpr size_t kSize = size_t{1} << 20;

// 1 MiB of text in which every 8-byte group differs from its neighbours
// (a decimal position and a letter), so a byte resent or skipped anywhere
// changes the text at that spot.
const std::string &mebibyte() {
    static const std::string text = [] {
        std::string t;
        t.reserve(kSize);
        for (size_t k = 0; t.size() < kSize; ++k) {
            char group[16];
            int n = std::snprintf(group, sizeof group, "%07zu%c", k % 10000000,
                                  static_cast<char>('a' + k % 26));
            t.append(group, static_cast<size_t>(n));
        }
        t.resize(kSize);
        return t;
    }();
    return text;
}

int via_vdprintf(int fd, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int r = zq_vdprintf(fd, fmt, ap);
    va_end(ap);
    return r;
}

int via_vprintf(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int r = zq_vprintf(fmt, ap);
    va_end(ap);
    return r;
}

// The first byte at which got and want differ (their common length when one
// is a prefix of the other).
size_t first_difference(const std::string &got, const std::string &want) {
    size_t k = 0;
    while (k < got.size() && k < want.size() && got[k] == want[k])
        ++k;
    return k;
}

struct Row {
    const char *name;
    int (*call)(int fd); // writes the mebibyte and "|7" to fd; returns the count
};

const Row kRows[] = {
    {"zq_dprintf", [](int fd) { return zq_dprintf(fd, "%s|%d", mebibyte().c_str(), 7); }},
    {"zq_vdprintf", [](int fd) { return via_vdprintf(fd, "%s|%d", mebibyte().c_str(), 7); }},
    {"zq_printf on descriptor 1",
     [](int fd) {
         if (dup2(fd, 1) != 1) return -2;
         return zq_printf("%s|%d", mebibyte().c_str(), 7);
     }},
    {"zq_vprintf on descriptor 1",
     [](int fd) {
         if (dup2(fd, 1) != 1) return -2;
         return via_vprintf("%s|%d", mebibyte().c_str(), 7);
     }},
    {"the named steps' record",
     [](int fd) {
         // zq_check drains the record's full buffers to its descriptor; the
         // rest waits in the buffer and is written here, as the caller of
         // the steps does.
         t_data *list = zqtest::new_record();
         list->fd = fd;
         auto run = [](t_data *l, const char *fmt, ...) {
             va_list ap;
             va_start(ap, fmt);
             zq_check(fmt, &ap, l, 0);
             va_end(ap);
         };
         run(list, "%s|%d", mebibyte().c_str(), 7);
         int r = list->error != 0 ? -1 : static_cast<int>(list->ret);
         for (size_t done = 0; r >= 0 && done < list->used;) {
             ssize_t n = write(fd, list->buf + done, list->used - done);
             if (n < 0 && errno != EINTR) r = -1;
             if (n > 0) done += static_cast<size_t>(n);
         }
         zq_clean_all(list);
         errno = 0; // the steps make no promise about errno; the test's own loop neither
         return r;
     }},
};

class PartialWrites : public ::testing::TestWithParam<size_t> {};

TEST_P(PartialWrites, EveryByteArrivesOnceInOrder) {
    const Row &row = kRows[GetParam()];
    const std::string want = mebibyte() + "|7";
    zqtest::InterruptedWrite w = zqtest::write_interrupted(row.call);
    ASSERT_EQ(w.fail, "") << row.name;
    EXPECT_GT(w.ticks, 0) << row.name << ": no signal arrived during the call";
    EXPECT_EQ(w.result, static_cast<int>(want.size())) << row.name;
    EXPECT_EQ(w.err, 0) << row.name << ": errno " << strerror(w.err);
    EXPECT_EQ(w.got.size(), want.size()) << row.name;
    size_t at = first_difference(w.got, want);
    EXPECT_TRUE(at == want.size() && w.got.size() == want.size())
        << row.name << ": the bytes differ from byte " << at << " on";
}

INSTANTIATE_TEST_SUITE_P(Descriptors, PartialWrites,
                         ::testing::Range<size_t>(0, sizeof kRows / sizeof kRows[0]),
                         [](const auto &info) {
                             std::string name;
                             for (const char *p = kRows[info.param].name; *p != '\0'; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

} // namespace
