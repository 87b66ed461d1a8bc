// SPDX-License-Identifier: MIT
// Every allocation of a call may fail: the call then returns -1 with ENOMEM
// (or, when the failure hit nothing the output needed, the right output),
// never crashes, and leaks nothing (the sanitizer build checks leaks).
#include "alloc_fault.hpp"
#include "capture.hpp"
#include "zq_printf.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <cstdarg>
#include <ostream>
#include <string>

namespace {

struct Call {
    const char *name;
    int (*run)();
};

// Each row prints a mix that reaches one family of code paths (LDBL_MAX: the
// largest expansion of the platform's long double).
const Call kCalls[] = {
    {"text and percent", [] { return zq_printf("a%%b%5%c%-3%"); }},
    {"integers",
     [] {
         return zq_printf("%d %+.5i %-8u %#o %#X %lld %hhd", -42, 7, 9u, 8u, 255u,
                          -9223372036854775807LL - 1, 300);
     }},
    {"characters and strings",
     [] {
         return zq_printf("%c%5c%-3c|%s|%.2s|%10s|%-7s", 'a', 0, 'z', "str", "abc",
                          static_cast<const char *>(nullptr), "x");
     }},
    {"pointers",
     [] {
         return zq_printf("%p %20p %-20p", static_cast<void *>(nullptr),
                          reinterpret_cast<void *>(0x1234), static_cast<void *>(&errno));
     }},
    {"doubles", [] { return zq_printf("%f %.60f %+010.3f %#.0f %f", 0.1, 0.1, -2.5, 3.0, 1e300); }},
    {"long doubles", [] { return zq_printf("%Lf %.30Lf %Lf", 0.1L, 0.1L, LDBL_MAX); }},
    {"long output", [] { return zq_printf("%9000d|%.5000f|%s", 1, 1e-300, "end"); }},
};

void PrintTo(const Call &call, std::ostream *os) { *os << call.name; }

class AllocFaults : public ::testing::TestWithParam<Call> {};

TEST_P(AllocFaults, EveryAllocationMayFail) {
    const Call &call = GetParam();
    auto expected = zqtest::capture_stdout(call.run);
    ASSERT_GE(expected.result, 0);

    for (long k = 0;; ++k) {
        auto got = zqtest::capture_stdout([&] {
            zqtest::arm_alloc_failure(k, false);
            return call.run();
        });
        long seen = zqtest::disarm_alloc_failure();
        if (got.result >= 0) {
            // the failure hit nothing the output needed
            EXPECT_EQ(got.out, expected.out) << "allocation " << k;
            EXPECT_EQ(got.result, expected.result) << "allocation " << k;
        } else {
            EXPECT_EQ(got.result, -1) << "allocation " << k;
            EXPECT_EQ(got.err, ENOMEM) << "allocation " << k;
        }
        if (seen <= k) break; // the call made fewer than k + 1 allocations
    }
}

TEST_P(AllocFaults, NoMemoryAtAll) {
    // A call that needs the heap fails whole and writes nothing; one that
    // needs none (most do not) prints as usual.
    const Call &call = GetParam();
    auto expected = zqtest::capture_stdout(call.run);
    auto got = zqtest::capture_stdout([&] {
        zqtest::arm_alloc_failure(0, true);
        return call.run();
    });
    long seen = zqtest::disarm_alloc_failure();
    if (seen == 0) {
        EXPECT_EQ(got.result, expected.result);
        EXPECT_EQ(got.out, expected.out);
    } else {
        EXPECT_EQ(got.result, -1);
        EXPECT_EQ(got.err, ENOMEM);
        EXPECT_EQ(got.out, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, AllocFaults, ::testing::ValuesIn(kCalls), [](const auto &info) {
    std::string name = info.param.name;
    for (char &c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

} // namespace
