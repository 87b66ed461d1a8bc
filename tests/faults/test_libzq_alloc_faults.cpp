// SPDX-License-Identifier: MIT
// The libzq functions that allocate give a null result, and leak nothing,
// when their allocation fails.
#include "alloc_fault.hpp"
#include "libzq.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Runs fn with the library's first allocation failing; returns its result.
template <class Fn> void *with_failing_alloc(Fn fn) {
    zqtest::arm_alloc_failure(0, true);
    void *p = fn();
    zqtest::disarm_alloc_failure();
    return p;
}

TEST(LibzqAllocFaults, NullWhenTheAllocationFails) {
    EXPECT_EQ(with_failing_alloc([] { return zq_strnew(4); }), nullptr);
    EXPECT_EQ(with_failing_alloc([] { return zq_strdup("abc"); }), nullptr);
    EXPECT_EQ(with_failing_alloc([] { return zq_strndup("abc", 2); }), nullptr);
    EXPECT_EQ(with_failing_alloc([] { return zq_strjoin("ab", "cd"); }), nullptr);
    EXPECT_EQ(with_failing_alloc([] { return zq_strsub("abc", 1, 2); }), nullptr);
    EXPECT_EQ(with_failing_alloc([] { return zq_strmap("abc", [](char c) { return c; }); }),
              nullptr);
    EXPECT_EQ(with_failing_alloc([] { return zq_memalloc(16); }), nullptr);
}

TEST(LibzqAllocFaults, SameCallsSucceedWithMemory) {
    // The same calls as above, unarmed: the null results above come from the
    // failing allocation and not from the arguments.
    void *made[] = {zq_strnew(4),           zq_strdup("abc"),
                    zq_strndup("abc", 2),   zq_strjoin("ab", "cd"),
                    zq_strsub("abc", 1, 2), zq_strmap("abc", [](char c) { return c; }),
                    zq_memalloc(16)};
    for (void *p : made) {
        EXPECT_NE(p, nullptr);
        std::free(p);
    }
}

} // namespace
