// SPDX-License-Identifier: MIT
// The format language's rules as the README and zq_printf(3) state them,
// each example of their text checked against the library: the order of the
// pieces of a directive (digits and * after a '.' set the precision), the 0
// flag with c and s, the null pointer under %s with 0, and the limits of a
// width. A change of behaviour that these texts describe fails here first.
#include "zq_printf.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <string>

namespace {

struct Row {
    const char *format;
    int first;          // the int arguments, in order; unused ones are ignored
    int second;
    const char *text;   // the documented output
};

// The formats come from the tables, so the compiler's format check, which
// does not know these rules, does not see them.
std::string print_ints(const char *format, int first, int second)
{
    char buf[64];
    int n = zq_snprintf(buf, sizeof buf, format, first, second);
    return n < 0 ? "error" : std::string(buf, static_cast<size_t>(n));
}

std::string print_text(const char *format, const char *text)
{
    char buf[64];
    int n = zq_snprintf(buf, sizeof buf, format, text);
    return n < 0 ? "error" : std::string(buf, static_cast<size_t>(n));
}

} // namespace

TEST(Documented, DirectivePiecesInAnyOrderDigitsAfterThePointArePrecision) {
    const Row rows[] = {
        {"%.3-5d", 1, 0, "00001"},    // '-' a flag, 5 the precision, no width
        {"%.2*d", 8, 1, "00000001"},  // * after the '.': the precision
        {"%5-d", 1, 0, "1    "},      // a flag after the width
        {"%l5d", 1, 0, "    1"},      // a length before the width
        {"%.3+d", 1, 0, "+001"},      // a flag after the precision
        {"%.5.3d", 1, 0, "001"},      // a later precision replaces an earlier one
        {"%05c", '-', 0, "-0000"},    // %c: a '-' stays in front of the zeros
        {"%05c", '+', 0, "+0000"},
        {"%05c", ' ', 0, " 0000"},
        {"%03c", 'A', 0, "00A"},
        {"%05.1c", '-', 0, "    -"},  // a precision turns zero fill off for c
    };
    for (const Row &row : rows)
        EXPECT_EQ(print_ints(row.format, row.first, row.second), row.text) << row.format;
}

TEST(Documented, ZeroFlagWithStringsAndTheNullPointer) {
    const struct {
        const char *format;
        const char *arg;
        const char *text;
    } rows[] = {
        {"%05s", "abc", "00abc"},
        {"%05s", "-ab", "00-ab"},          // no sign stays in front for s
        {"%010s", nullptr, "0000(null)"},  // null: zeros without a precision
        {"%010.8s", nullptr, "    (null)"},// and spaces with one
        {"%010.8s", "abc", "0000000abc"},  // a string keeps its zeros
        {"%.3s", nullptr, "(nu"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(print_text(row.format, row.arg), row.text) << row.format;
}

TEST(Documented, WidthLimits) {
    const char *const past_int_max[] = {"%2147483648d", "%99999999999d", "%.99999999999d"};
    errno = 0;
    EXPECT_EQ(zq_snprintf(nullptr, 0, "%*d", INT_MIN, 1), -1) << "a * width of INT_MIN";
    EXPECT_EQ(errno, EOVERFLOW);
    // A written width past INT_MAX is held at INT_MAX: the output is that long.
    for (const char *format : past_int_max)
        EXPECT_EQ(zq_snprintf(nullptr, 0, format, 1), INT_MAX) << format;
    EXPECT_EQ(zq_snprintf(nullptr, 0, "%*d", INT_MIN + 1, 1), INT_MAX);
}
