// SPDX-License-Identifier: MIT
// -j N runs N tests at once, up to the 1024 the command line takes: shown by
// tests that meet. Each checks in on a shared page and waits until all its
// siblings have; the wait is bounded, so a runner that holds some back makes
// the first ones give up and fail. No clock is asserted on.
#include "child_output.hpp"
#include "qk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Well past the 64 descriptors the runner once watched in one poll.
constexpr int kMeeting = 100;

struct Meeting {
    int arrived;
};

// The page every test of the run shares: mapped before the run, inherited
// by the runner, its workers and the tests.
Meeting *shared_meeting() {
    static Meeting *page = static_cast<Meeting *>(
        mmap(nullptr, sizeof(Meeting), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    return page;
}

QK_TEST(waits_for_the_others) {
    Meeting *meeting = shared_meeting();
    __atomic_add_fetch(&meeting->arrived, 1, __ATOMIC_ACQ_REL);
    // Bounded at 20 s: a runner that starts the rest only as these end
    // leaves them waiting for siblings that never come.
    int present = 0;
    for (int waited = 0; waited < 20000; ++waited) {
        present = __atomic_load_n(&meeting->arrived, __ATOMIC_ACQUIRE);
        if (present >= kMeeting) break;
        usleep(1000);
    }
    QK_ASSERT_INT_EQ(present >= kMeeting, 1);
}

int run_meeting(int argc, char **argv) {
    t_qk *qk = (qk_create)("meeting"); // the plain function: no unregistered-body warnings
    qk_add_suite(qk, "all_at_once", [](t_suite *s) {
        for (int i = 0; i < kMeeting; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "waits_for_the_others_%d", i);
            suite_register(s, name, waits_for_the_others);
        }
    });
    int status = qk_main(qk, argc, argv);
    std::fflush(nullptr);
    qk_del(qk);
    return status;
}

TEST(Jobs, MoreThanSixtyFourTestsRunAtOnce) {
    // Each test and its worker are a process: room for both.
    rlimit procs{};
    if (getrlimit(RLIMIT_NPROC, &procs) == 0 && procs.rlim_cur != RLIM_INFINITY &&
        procs.rlim_cur < 4 * kMeeting)
        GTEST_SKIP() << "the process limit leaves no room for " << kMeeting << " tests at once";
    Meeting *meeting = shared_meeting();
    ASSERT_NE(meeting, MAP_FAILED);
    for (const char *jobs : {"100", "1024"}) {
        meeting->arrived = 0;
        zqtest::Outcome o = zqtest::run_captured(
            {"--no-color", "-j", jobs, "--timeout", "60000"}, {}, run_meeting);
        EXPECT_EQ(o.status, 0) << "-j " << jobs << "\n" << o.out << o.err;
        EXPECT_EQ(meeting->arrived, kMeeting) << "-j " << jobs;
        EXPECT_NE(o.out.find(std::to_string(kMeeting) + "/" + std::to_string(kMeeting) +
                             " tests passed"),
                  std::string::npos)
            << o.out;
    }
}

} // namespace
