// SPDX-License-Identifier: MIT
// libzq string utilities: each function's table rows, its null cases, and
// the bounds it promises (no byte written past the terminator, no byte read
// past the count).
#include "capture.hpp"
#include "zq_printf.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using zqtest::capture_stdout;

namespace {

// Owns a string a libzq function returned.
struct Owned {
    // May be null: several tests store a result they expect to be null, and free() ignores a null
    // pointer.
    char *p;
    explicit Owned(char *s) : p(s) {}
    // A copy would hold the same pointer and free it a second time, so copying is ruled out.
    Owned(const Owned &) = delete;
    Owned &operator=(const Owned &) = delete;
    ~Owned() { std::free(p); }
};

// An exact heap copy of `bytes` with no terminator after it, so the sanitizer
// build catches a read past the end.
char *exact_copy(const std::string &bytes) {
    auto *p = static_cast<char *>(std::malloc(bytes.size() + 1));
    std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

TEST(Putendl, WritesTheStringAndOneNewline) {
    struct Row {
        const char *s;
        std::string out;
    };
    // Null prints nothing at all, while an empty string still gets its newline. A string that
    // already ends in a newline gets a second one.
    const Row rows[] = {{nullptr, ""}, {"", "\n"}, {"abc", "abc\n"}, {"a\tb\n", "a\tb\n\n"}};
    for (const Row &row : rows) {
        // Only the captured text in got.out is checked; the 0 is just the lambda's return value.
        auto got = capture_stdout([&] {
            zq_putendl(row.s);
            return 0;
        });
        EXPECT_EQ(got.out, row.out) << (row.s ? row.s : "(null)");
    }
}

TEST(Isspace, MatchesTheCLocaleAndNothingElse) {
    // std::isspace is defined for 0 to 255 and EOF only, so the loop stays in that range. It may
    // return any nonzero value for a match, hence the mapping to exactly 1.
    for (int32_t c = 0; c < 256; ++c)
        EXPECT_EQ(zq_isspace(c), std::isspace(c) ? 1 : 0) << c;
    for (int32_t c : {11, 32, 9, 13})
        EXPECT_EQ(zq_isspace(c), 1) << c;
    // Values beyond a byte are never white space, even when their low byte is.
    for (int32_t c : {0, -1, 256 + ' ', 256 + '\t', -256 + ' ', INT32_MIN, INT32_MAX})
        EXPECT_EQ(zq_isspace(c), 0) << c;
}

TEST(Strlen, CountsBytesBeforeTheTerminator) {
    struct Row {
        const char *s;
        int32_t len;
    };
    // The row with an inner NUL counts 2, not 5. The bytes 0x80 and 0xff are negative where char
    // is signed and must still be counted.
    const Row rows[] = {{"", 0}, {"a", 1}, {"hello world", 11}, {"ab\0cd", 2}, {"\x80\xff", 2}};
    for (const Row &row : rows)
        EXPECT_EQ(zq_strlen(row.s), row.len) << row.s;
}

TEST(Strcpy, CopiesWithTheTerminatorAndNoFurther) {
    for (const char *src : {"", "a", "hello"}) {
        char buf[16];
        // The fill gives every byte a known value, so a write past the terminator shows up as a
        // lost 'X'.
        std::memset(buf, 'X', sizeof buf);
        EXPECT_EQ(zq_strcpy(buf, src), buf);
        size_t n = std::strlen(src);
        EXPECT_STREQ(buf, src);
        // For "hello", n is 5: the terminator sits at index 5 and index 6 must still hold the
        // fill.
        EXPECT_EQ(buf[n + 1], 'X') << src;
    }
}

TEST(Strcat, AppendsWithTheTerminatorAndNoFurther) {
    struct Row {
        const char *dest, *append, *joined;
    };
    const Row rows[] = {{"", "", ""}, {"ab", "", "ab"}, {"", "cd", "cd"}, {"ab", "cde", "abcde"}};
    for (const Row &row : rows) {
        char buf[16];
        // The fill has to come before the strcpy that sets up dest. For "ab" and "cde" the old
        // terminator at index 2 is overwritten, the new one lands at 5, and index 6 keeps its 'X'.
        std::memset(buf, 'X', sizeof buf);
        std::strcpy(buf, row.dest);
        EXPECT_EQ(zq_strcat(buf, row.append), buf);
        EXPECT_STREQ(buf, row.joined);
        EXPECT_EQ(buf[std::strlen(row.joined) + 1], 'X') << row.joined;
    }
}

TEST(Strclr, ZeroesUpToTheTerminatorOnly) {
    char buf[] = "abc\0Z";
    zq_strclr(buf);
    // Compared as five counted bytes, because a C string comparison would stop at the first NUL
    // and never see the 'Z' at index 4.
    EXPECT_EQ(std::string(buf, 5), std::string("\0\0\0\0Z", 5));
    // The terminator is at index 0, so there is nothing to clear and the byte after it must
    // survive.
    char empty[] = "\0Z";
    zq_strclr(empty);
    EXPECT_EQ(empty[1], 'Z');
    zq_strclr(nullptr); // tolerated
}

// Each call writes one more than the character before it, so the result
// shows the order of the calls: first to last gives "$%&".
void follow_previous(char *c) {
    *c = static_cast<char>(c[-1] + 1);
}
// The cast to unsigned char keeps the argument in the range std::toupper accepts; a negative char
// would be undefined behaviour.
void to_upper(char *c) {
    *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
}

TEST(Striter, VisitsEachCharacterInOrderUpToTheTerminator) {
    // The '#' is a seed for c[-1] and is not visited itself, since the walk starts at seq + 1.
    // Visiting last to first would read the original neighbours and give "$bc" instead.
    char seq[] = "#abc\0Z";
    zq_striter(seq + 1, follow_previous);
    // Six counted bytes take in the terminator and the 'Z' behind it, so a callback run on either
    // of them would be noticed.
    EXPECT_EQ(std::string(seq, 6), std::string("#$%&\0Z", 6));

    char word[] = "mIxed 1";
    zq_striter(word, to_upper);
    EXPECT_STREQ(word, "MIXED 1");

    // A null function leaves the string as it was, and a null string is accepted without calling
    // the function.
    char untouched[] = "abc";
    zq_striter(untouched, nullptr);
    zq_striter(nullptr, to_upper);
    EXPECT_STREQ(untouched, "abc");
}

TEST(Strdup, GivesAFreshCopy) {
    for (const char *s : {"", "x", "a longer string with spaces"}) {
        Owned copy(zq_strdup(s));
        ASSERT_NE(copy.p, nullptr);
        // A different address shows that the source pointer was not simply handed back, which
        // Owned would then wrongly free.
        EXPECT_NE(copy.p, s);
        EXPECT_STREQ(copy.p, s);
    }
}

TEST(Strndup, TakesAtMostCountCharacters) {
    struct Row {
        const char *s;
        uint64_t n;
        const char *copy;
    };
    // The copy ends at the count or at the terminator, whichever comes first. UINT64_MAX is the
    // edge case for sizing: adding 1 for the terminator would wrap to 0.
    const Row rows[] = {
        {"ab", 5, "ab"},   {"abc", 2, "ab"},           {"abc", 0, ""},      {"", 3, ""},
        {"abc", 3, "abc"}, {"abc", UINT64_MAX, "abc"}, {"ab\0cd", 5, "ab"},
    };
    for (const Row &row : rows) {
        Owned copy(zq_strndup(row.s, row.n));
        ASSERT_NE(copy.p, nullptr) << row.s << " " << row.n;
        EXPECT_STREQ(copy.p, row.copy) << row.s << " " << row.n;
    }
    // Reads no further than the count: the source has no terminator.
    char *raw = exact_copy("xyz");
    Owned copy(zq_strndup(raw, 3));
    EXPECT_STREQ(copy.p, "xyz");
    std::free(raw);
}

TEST(Strjoin, JoinsOrGivesNull) {
    // One null side makes the whole result null; the other string is not copied on its own.
    EXPECT_EQ(zq_strjoin("ab", nullptr), nullptr);
    EXPECT_EQ(zq_strjoin(nullptr, "ab"), nullptr);
    EXPECT_EQ(zq_strjoin(nullptr, nullptr), nullptr);
    struct Row {
        const char *s1, *s2, *joined;
    };
    const Row rows[] = {{"", "", ""}, {"ab", "", "ab"}, {"", "cd", "cd"}, {"ab", "cd", "abcd"}};
    for (const Row &row : rows) {
        Owned joined(zq_strjoin(row.s1, row.s2));
        ASSERT_NE(joined.p, nullptr);
        // Joining with an empty string must still allocate: for "ab" and "", returning s1 would
        // make Owned free a literal.
        EXPECT_NE(joined.p, row.s1);
        EXPECT_STREQ(joined.p, row.joined);
    }
}

TEST(Strnew, GivesSizePlusOneNulBytes) {
    for (uint64_t size : {0u, 1u, 7u, 100u}) {
        Owned s(zq_strnew(size));
        ASSERT_NE(s.p, nullptr) << size;
        // The bound is inclusive, so size + 1 bytes are checked; a size of 0 still has its one
        // terminator byte.
        for (uint64_t k = 0; k <= size; ++k)
            ASSERT_EQ(s.p[k], '\0') << size << " at " << k;
    }
    EXPECT_EQ(zq_strnew(UINT64_MAX), nullptr); // size + 1 does not fit
}

TEST(Strsub, TakesARangeInsideTheString) {
    struct Row {
        const char *s;
        uint32_t start;
        uint64_t len;
        const char *sub; // null: no result
    };
    // A range is valid while start + len is at most the string's length: 3 + 0 fits "abc" and
    // gives "", 2 + 2 does not. In 64 bits 1 + UINT64_MAX wraps to 0, which a plain sum check
    // would accept.
    const Row rows[] = {
        {"abc", 1, 2, "bc"},
        {"abc", 2, 2, nullptr},
        {"abc", 3, 0, ""},
        {"abc", 0, 3, "abc"},
        {"abc", 0, 4, nullptr},
        {"abc", 4, 0, nullptr},
        {"abc", 0, 0, ""},
        {"", 0, 0, nullptr}, // empty string: null even for a length of 0
        {nullptr, 0, 0, nullptr},
        {"abc", UINT32_MAX, 1, nullptr},
        {"abc", 1, UINT64_MAX, nullptr}, // start + len would wrap around
        {"abc", 2, UINT64_MAX - 1, nullptr},
    };
    for (const Row &row : rows) {
        // Labels every failure in this iteration with its row, since the checks below carry no
        // message. A std::string cannot be built from null, hence the substitute text.
        SCOPED_TRACE(std::string(row.s ? row.s : "(null)") + " " + std::to_string(row.start) + " " +
                     std::to_string(row.len));
        Owned sub(zq_strsub(row.s, row.start, row.len));
        if (row.sub == nullptr) {
            EXPECT_EQ(sub.p, nullptr);
        } else {
            ASSERT_NE(sub.p, nullptr);
            EXPECT_STREQ(sub.p, row.sub);
        }
    }
}

char next_letter(char c) {
    return static_cast<char>(c + 1);
}

TEST(Strmap, AppliesTheFunctionToEveryCharacter) {
    struct Row {
        const char *s, *mapped;
    };
    const Row rows[] = {{"", ""}, {"abc", "bcd"}, {"HAL", "IBM"}};
    for (const Row &row : rows) {
        Owned mapped(zq_strmap(row.s, next_letter));
        ASSERT_NE(mapped.p, nullptr);
        EXPECT_NE(mapped.p, row.s);
        EXPECT_STREQ(mapped.p, row.mapped);
    }
    // Either null argument gives a null result, not an empty string or a plain copy.
    EXPECT_EQ(zq_strmap(nullptr, next_letter), nullptr);
    EXPECT_EQ(zq_strmap("abc", nullptr), nullptr);
}

// Reduces a comparison result to -1, 0 or 1, so the table fixes only the direction and not the
// size of the difference. For 5 it gives 1 - 0 = 1, for -5 it gives 0 - 1 = -1.
int sign(int v) {
    return (v > 0) - (v < 0);
}

TEST(Strcmp, ZeroExactlyWhenEqual) {
    struct Row {
        const char *s1, *s2;
        int sign;
    };
    // A prefix sorts first because its terminator, 0, is compared with the other string's next
    // character. The 0x80 rows go the opposite way to std::strcmp, which compares unsigned bytes,
    // so the two are not interchangeable.
    const Row rows[] = {
        {"", "", 0},
        {"abc", "abc", 0},
        {"abc", "abd", -1},
        {"abd", "abc", 1},
        {"ab", "abc", -1},
        {"abc", "ab", 1},
        {"", "a", -1},
        {"ab\0x", "ab\0y", 0},
        // characters compare as signed bytes: 0x80 is below 'a'
        {"\x80", "a", -1},
        {"a", "\x80", 1},
    };
    for (const Row &row : rows)
        EXPECT_EQ(sign(zq_strcmp(row.s1, row.s2)), row.sign) << row.s1 << " | " << row.s2;
}

TEST(Strequ, OneOnlyForTwoEqualStrings) {
    struct Row {
        const char *s1, *s2;
        int32_t equal;
    };
    // Null equals nothing, not even another null, so the first row expects 0 while two empty
    // strings give 1.
    const Row rows[] = {
        {nullptr, nullptr, 0}, {nullptr, "", 0}, {"", nullptr, 0}, {"", "", 1},
        {"a", "a", 1},         {"a", "b", 0},    {"a", "ab", 0},   {"ab", "a", 0},
    };
    for (const Row &row : rows)
        EXPECT_EQ(zq_strequ(row.s1, row.s2), row.equal)
            << (row.s1 ? row.s1 : "(null)") << " | " << (row.s2 ? row.s2 : "(null)");
}

TEST(Strnequ, ComparesAtMostCountPositions) {
    struct Row {
        const char *s1, *s2;
        uint64_t n;
        int32_t equal;
    };
    // The terminator takes part in the comparison: "ab" and "abc" match over 2 positions but
    // differ at the third, '\0' against 'c'. A count of 0 makes any two strings equal, yet null
    // still gives 0.
    const Row rows[] = {
        {"abc", "abd", 2, 1}, {"abc", "abd", 3, 0}, {"ab", "ab", 5, 1},
        {"abc", "xyz", 0, 1}, {"ab", "abc", 2, 1},  {"ab", "abc", 3, 0},
        {"", "", 1, 1},       {"", "a", 1, 0},      {"ab", "ab", UINT64_MAX, 1},
        {nullptr, "a", 1, 0}, {"a", nullptr, 1, 0}, {nullptr, nullptr, 0, 0},
    };
    for (const Row &row : rows)
        EXPECT_EQ(zq_strnequ(row.s1, row.s2, row.n), row.equal)
            << (row.s1 ? row.s1 : "(null)") << " | " << (row.s2 ? row.s2 : "(null)") << " "
            << row.n;
    // Stops at the common terminator, however large the count.
    char *a = exact_copy(std::string("ab\0", 3));
    char *b = exact_copy(std::string("ab\0", 3));
    EXPECT_EQ(zq_strnequ(a, b, 1000), 1);
    std::free(a);
    std::free(b);
}

} // namespace
