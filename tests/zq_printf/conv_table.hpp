// SPDX-License-Identifier: MIT
// Table rows {format, arguments, expected bytes, expected result} for the
// conversion tests, and the one body that runs them.
#pragma once

#include "capture.hpp"
#include "conv_args.hpp"
#include "zq_printf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zqtest {

struct Row {
    const char *format;
    std::vector<Arg> args;
    std::string expected; // the bytes written, NULs included
    int result = -2;      // -2: the length of `expected`
};

inline std::string printable(const std::string &s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == '\0')
            out += "\\0";
        else if (c < 32 || c > 126)
            out += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
        else
            out += static_cast<char>(c);
    }
    return out;
}

inline void check_rows(const std::vector<Row> &rows) {
    auto zq = [](const char *f, auto... v) { return zq_printf(f, v...); };
    for (const Row &row : rows) {
        auto c = capture_stdout(
            [&] { return apply_args(zq, row.format, row.args.data(), row.args.size()); });
        int want = row.result == -2 ? static_cast<int>(row.expected.size()) : row.result;
        EXPECT_EQ(printable(c.out), printable(row.expected)) << "format \"" << row.format << '"';
        EXPECT_EQ(c.result, want) << "format \"" << row.format << '"';
    }
}

} // namespace zqtest
