// SPDX-License-Identifier: MIT
// A tool a test needs (xmllint, prove...) is not installed. On a developer's
// machine the test skips, saying what it could not check; under CI (the CI
// variable set to anything but "", "false" or "0") the test fails instead,
// so a CI run cannot pass without testing what it says it tests.
#pragma once

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace zqtest {

inline bool under_ci() {
    const char *ci = std::getenv("CI");
    return ci != nullptr && *ci != '\0' && std::strcmp(ci, "false") != 0 &&
           std::strcmp(ci, "0") != 0;
}

} // namespace zqtest

#define ZQ_MISSING_TOOL(message)                                                                   \
    do {                                                                                           \
        if (zqtest::under_ci()) FAIL() << message << " (CI is set: a missing tool fails)";         \
        GTEST_SKIP() << message;                                                                   \
    } while (0)
