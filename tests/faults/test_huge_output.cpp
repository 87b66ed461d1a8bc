// SPDX-License-Identifier: MIT
// Output of exactly INT_MAX characters is the largest a call can report: it
// prints, to /dev/null, with bounded memory; one character more is refused
// with EOVERFLOW before anything is written.
#include "capped_child.hpp"
#include "capture.hpp"
#include "zq_printf.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>

namespace {

using zqtest::in_capped_child;

TEST(HugeOutput, ExactlyIntMaxCharactersPrint) {
    struct Row {
        const char *name;
        int (*call)();
    };
    const Row rows[] = {
        {"width from digits", [] { return zq_printf("%2147483647d", 7); }},
        {"width from *", [] { return zq_printf("%*d", INT_MAX, 7); }},
        {"left-justified", [] { return zq_printf("%-*d", INT_MAX, 7); }},
        {"negative * width", [] { return zq_printf("%*s", -INT_MAX, "abc"); }},
        {"precision from digits", [] { return zq_printf("%.2147483647u", 7u); }},
        {"precision from *", [] { return zq_printf("%.*x", INT_MAX, 7u); }},
        {"float precision", [] { return zq_printf("%.*f", INT_MAX - 2, 1.0); }},
        {"percent", [] { return zq_printf("%2147483647%"); }},
    };
    for (const Row &row : rows)
        EXPECT_EQ(in_capped_child([&] { return row.call() == INT_MAX ? 0 : 1; }), 0) << row.name;
}

TEST(HugeOutput, OneMoreIsOverflow) {
    struct Row {
        const char *name;
        int (*call)();
    };
    const Row rows[] = {
        {"text then a full field", [] { return zq_printf("a%2147483647d", 7); }},
        {"INT_MIN * width", [] { return zq_printf("%*d", INT_MIN, 7); }},
        {"digit run past INT_MAX", [] { return zq_printf("x%99999999999999999999d", 7); }},
        {"float field", [] { return zq_printf("%.*f", INT_MAX - 1, 1.0); }},
        {"two fields", [] { return zq_printf("%2000000000d%2000000000d", 1, 2); }},
    };
    for (const Row &row : rows)
        EXPECT_EQ(in_capped_child([&] {
                      int r = row.call();
                      return r == -1 && errno == EOVERFLOW ? 0 : 1;
                  }),
                  0)
            << row.name;

    // Nothing of a refused field is written; the text before it is.
    auto c = zqtest::capture_stdout([] { return zq_printf("ab%*d", INT_MIN, 7); });
    EXPECT_EQ(c.result, -1);
    EXPECT_EQ(c.err, EOVERFLOW);
    EXPECT_EQ(c.out, "ab");
}

} // namespace
