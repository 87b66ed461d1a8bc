// SPDX-License-Identifier: MIT
// The record, the scanner, the order-free directive parser, dispatch and the
// percent conversion, and the output layer's failure paths.
#include "capture.hpp"
#include "interrupted_pipe.hpp"
#include "record.hpp"
#include "zq_printf.h"
#include "zq_steps.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using zqtest::capture_stdout;

namespace {

using zqtest::new_record;

// Parses the first directive of fmt and returns the record as the parser
// left it. Use the unknown letter "k" to close it: no conversion runs, so
// every field still holds what the directive said.
t_data parse(const char *fmt, ...) {
    t_data *list = new_record();
    va_list ap;
    va_start(ap, fmt);
    // The parser takes the address of ap, so each '*' in fmt moves this same list on. The 0 is the
    // index in fmt where the directive starts.
    zq_precent(fmt, &ap, list, 0);
    va_end(ap);
    // The values are copied out because zq_clean_all releases the record on the next line. Callers
    // may read the copy but must not free it as a record.
    t_data copy = *list;
    zq_clean_all(list);
    return copy;
}

TEST(Record, FreshRecordHasResetValues) {
    t_data *list = new_record();
    for (char c : {list->percent, list->plus_space, list->minus_null, list->hash, list->type})
        EXPECT_EQ(c, '.');
    // point runs the other way round from the flag characters: '0' means that no precision was
    // given and '.' that one was, while in the flags '.' means unset.
    EXPECT_EQ(list->point, '0');
    for (int64_t v :
         {list->width, list->accuracy, list->ret, list->len, list->i, list->j, list->tmp})
        EXPECT_EQ(v, 0);
    for (int32_t v : {list->length, list->nol, list->h_mark, list->big_l_mark, list->small_l_mark})
        EXPECT_EQ(v, 0);
    zq_clean_all(list);
}

TEST(Record, CleanListKeepsTheCount) {
    t_data *list = new_record();
    list->ret = 17;
    list->hash = '#';
    list->point = '.';
    list->width = 9;
    list->small_l_mark = 1;
    // ret adds up over the whole call, so the reset between directives has to leave it alone while
    // the flags, width and marks go back to their fresh values.
    zq_clean_list(list);
    EXPECT_EQ(list->ret, 17);
    EXPECT_EQ(list->hash, '.');
    EXPECT_EQ(list->point, '0');
    EXPECT_EQ(list->width, 0);
    EXPECT_EQ(list->small_l_mark, 0);
    zq_clean_all(list);
}

TEST(Writers, WriteAndCleanCountsWritesAndFrees) {
    t_data *list = new_record();
    auto c = capture_stdout([&] {
        zq_write_and_clean_s(list, strdup("abc")); // LSan would report a leak
        zq_write_and_clean_s(list, strdup(""));
        zq_write_and_clean_s(list, nullptr);
        EXPECT_EQ(list->ret, 3);
        EXPECT_EQ(list->i, 0); // the null write resets the indices too
        EXPECT_EQ(list->j, 0);
        // This text is an array on the stack, so zq_write must leave it unfreed, unlike
        // zq_write_and_clean_s, which takes over the heap texts above.
        char kept[] = "xyz";
        zq_write(list, kept);
        EXPECT_EQ(list->i, 3);
        EXPECT_STREQ(kept, "xyz");
        EXPECT_EQ(list->ret, 6);
        char *s = strdup("abc");
        zq_write_and_clean_s(list, s);
        // The index is 3 and not 6, because a write counts from the start of its own text and does
        // not carry on from the one before.
        EXPECT_EQ(list->i, 3);
        // nothing reaches the descriptor until the call's buffer is flushed
        return static_cast<int>(list->used);
    });
    EXPECT_EQ(c.out, "");
    // The result is the fill of the call's buffer: 3 for the first "abc", 3 for "xyz" and 3 for
    // the last "abc". The empty and the null text add nothing.
    EXPECT_EQ(c.result, 9);
    zq_clean_all(list);
}

TEST(Writers, PutcharAndCleanSAreDirect) {
    auto c = capture_stdout([] {
        zq_putchar('z');
        zq_putchar('\0');
        zq_clean_s(nullptr);
        return 0;
    });
    // The length is given because a string built from the literal alone would stop at the NUL and
    // lose the second character.
    EXPECT_EQ(c.out, std::string("z\0", 2));
}

struct Row {
    const char *format;
    std::string expected;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of Row. Without it a row would be shown as raw bytes of the object.
void PrintTo(const Row &row, std::ostream *os) {
    *os << '"' << row.format << '"';
}

class PlainFormats : public ::testing::TestWithParam<Row> {};

TEST_P(PlainFormats, PrintsAndCounts) {
    const Row &row = GetParam();
    // Nothing follows the format, so a new row must not hold a directive that reads an argument.
    // "%5%d" qualifies, since its d is plain text behind a finished percent conversion.
    auto c = capture_stdout([&] { return zq_printf(row.format); });
    EXPECT_EQ(c.out, row.expected) << "format: " << row.format;
    EXPECT_EQ(c.result, static_cast<int>(row.expected.size())) << "format: " << row.format;
}

// Formats that take no argument.
INSTANTIATE_TEST_SUITE_P(
    Scanner, PlainFormats,
    ::testing::Values(Row{"abc", "abc"}, Row{"", ""}, Row{"100%%", "100%"}, Row{"%%%%", "%%"},
                      Row{"ab%", "ab"}, Row{"ab%5", "ab"}, Row{"ab%-", "ab"}, Row{"ab%.3l#", "ab"},
                      Row{"%5%", "    %"}, Row{"%-5%", "%    "}, Row{"%05%", "0000%"},
                      Row{"%-05%", "%    "}, Row{"%0-5%", "%    "}, Row{"%1%", "%"},
                      Row{"%0%", "%"}, Row{"%-%", "%"}, Row{"%+5%", "    %"}, Row{"% 5%", "    %"},
                      Row{"%#5%", "    %"}, Row{"%5.3%", "    %"}, Row{"%5%d", "    %d"},
                      Row{"% %", "%"}, Row{"x%ky", "xy"}, Row{"%q%k%y%K|", "|"},
                      Row{"%z%|%5j%|%-3t%", "%|    %|%  "}, Row{"a%!?%b", "a%b"},
                      Row{"%2147483647k|", "|"}, Row{"%99999999999999999999k|", "|"}));

TEST(Scanner, StarWidthOfPercent) {
    auto c = capture_stdout([] { return zq_printf("[%*%][%*%]", 3, -3); });
    // A star width of 3 pads in front and -3 pads behind. Each group is two brackets and three
    // characters, which makes the count 10.
    EXPECT_EQ(c.out, "[  %][%  ]");
    EXPECT_EQ(c.result, 10);
}

TEST(Scanner, UnknownLettersTakeNoArgument) {
    // "%k" takes nothing, so the width of the second directive is 4.
    auto c = capture_stdout([] { return zq_printf("%k%*%", 4); });
    EXPECT_EQ(c.out, "   %");
}

TEST(Scanner, NullFormatIsAnError) {
    auto c = capture_stdout([] { return zq_printf(nullptr); });
    EXPECT_EQ(c.result, -1);
    EXPECT_EQ(c.err, EINVAL);
    EXPECT_EQ(c.out, "");
}

TEST(Scanner, LongTextStreamsThroughTheBuffer) {
    std::string text(3 * ZQ_BUF_SIZE + 17, 'q');
    // The two percent signs sit on either side of index ZQ_BUF_SIZE, so the directive itself
    // straddles a multiple of the buffer size. They print as one '%', hence the single character
    // erased from the expected text.
    text[ZQ_BUF_SIZE - 1] = '%';
    text[ZQ_BUF_SIZE] = '%';
    std::string expected = text;
    expected.erase(ZQ_BUF_SIZE, 1);
    auto c = capture_stdout([&] { return zq_printf(text.c_str()); });
    EXPECT_EQ(c.out, expected);
    EXPECT_EQ(c.result, static_cast<int>(expected.size()));
}

struct ParseRow {
    const char *format;
    char plus_space, minus_null, hash, point;
    int64_t width, accuracy;
};

// The rows fix which input wins: '-' beats '0' and '+' beats ' ' in either order, and a later
// precision replaces an earlier one. Once a point was read, later digits go to the precision, so
// "%3.4 5k" keeps width 3 and ends with precision 5. A zero right after the point is a digit
// ("%.05k" gives 5), but after a space it is the flag ("%.3 0k"). Numbers too large are held at
// INT_MAX.
TEST(Parser, FlagsWidthAndPrecisionInAnyOrder) {
    const ParseRow rows[] = {
        {"%k", '.', '.', '.', '0', 0, 0},
        {"%-05k", '.', '-', '.', '0', 5, 0},
        {"%0-5k", '.', '-', '.', '0', 5, 0},
        {"%5-k", '.', '-', '.', '0', 5, 0},
        {"%5!k", '.', '.', '.', '0', 5, 0},
        {"% +k", '+', '.', '.', '0', 0, 0},
        {"%+ k", '+', '.', '.', '0', 0, 0},
        {"% k", ' ', '.', '.', '0', 0, 0},
        {"%#10k", '.', '.', '#', '0', 10, 0},
        {"%.0k", '.', '.', '.', '.', 0, 0},
        {"%.k", '.', '.', '.', '.', 0, 0},
        {"%.00k", '.', '.', '.', '.', 0, 0},
        {"%.05k", '.', '.', '.', '.', 0, 5},
        {"%.5.3k", '.', '.', '.', '.', 0, 3},
        {"%08.3k", '.', '0', '.', '.', 8, 3},
        {"%.3 0k", ' ', '0', '.', '.', 0, 3},
        {"%7.2k", '.', '.', '.', '.', 7, 2},
        {"%3.4 5k", ' ', '.', '.', '.', 3, 5},
        {"%2147483647.2147483647k", '.', '.', '.', '.', INT_MAX, INT_MAX},
        {"%2147483648k", '.', '.', '.', '0', INT_MAX, 0},
        {"%.99999999999999999999k", '.', '.', '.', '.', 0, INT_MAX},
    };
    for (const ParseRow &r : rows) {
        // No row may contain a '*', because parse is called here without an argument for it to
        // read.
        t_data d = parse(r.format);
        EXPECT_EQ(d.percent, '%') << r.format;
        EXPECT_EQ(d.type, 'k') << r.format;
        EXPECT_EQ(d.plus_space, r.plus_space) << r.format;
        EXPECT_EQ(d.minus_null, r.minus_null) << r.format;
        EXPECT_EQ(d.hash, r.hash) << r.format;
        EXPECT_EQ(d.point, r.point) << r.format;
        EXPECT_EQ(d.width, r.width) << r.format;
        EXPECT_EQ(d.accuracy, r.accuracy) << r.format;
    }
}

TEST(Parser, StarTakesArgumentsInOrder) {
    t_data d = parse("%*k", -5);
    // A negative star width is split into the '-' flag and its magnitude, so the stored width is
    // not negative.
    EXPECT_EQ(d.minus_null, '-');
    EXPECT_EQ(d.width, 5);

    d = parse("%*5k", 9); // the digit run replaces the argument
    EXPECT_EQ(d.width, 5);

    d = parse("%5*k", 9); // the argument replaces the digit run
    EXPECT_EQ(d.width, 9);

    d = parse("%*.*k", 6, 2);
    EXPECT_EQ(d.width, 6);
    EXPECT_EQ(d.point, '.');
    EXPECT_EQ(d.accuracy, 2);

    d = parse("%.*k", -1); // a negative precision counts as none
    EXPECT_EQ(d.point, '0');
    EXPECT_EQ(d.accuracy, 0);

    d = parse("%*k", INT_MIN); // its magnitude does not overflow
    EXPECT_EQ(d.minus_null, '-');
    // This is one more than INT_MAX, so the width must be kept and negated in 64 bits.
    EXPECT_EQ(d.width, 2147483648LL);
}

// The codes in the rows are 2 for l, 4 for ll, 3 for h, 5 for hh, 6 for z, 7 for j and 8 for t. L
// shares 3 with h, and h_mark separates them: "%hk" sets it and "%Lk" does not. Order matters as
// well: "%lhk" ends at 5, but "%hlk" stays at 3 and sets small_l_mark.
TEST(Parser, LengthModifiers) {
    struct LenRow {
        const char *format;
        int32_t length, h_mark, big_l_mark, small_l_mark;
    };
    // after z, j or t the width is fixed; the marks say what f reads
    const LenRow rows[] = {
        {"%k", 0, 0, 0, 0},    {"%lk", 2, 0, 0, 0},   {"%llk", 4, 0, 0, 0},  {"%lllk", 4, 0, 0, 0},
        {"%hk", 3, 1, 0, 0},   {"%hhk", 5, 0, 0, 0},  {"%hhhk", 5, 0, 0, 0}, {"%lhk", 5, 0, 0, 0},
        {"%Lk", 3, 0, 0, 0},   {"%LLk", 3, 0, 1, 0},  {"%Llk", 3, 0, 0, 1},  {"%hLk", 3, 1, 1, 0},
        {"%hlk", 3, 1, 0, 1},  {"%lLk", 2, 0, 0, 0},  {"%Lhk", 3, 0, 0, 0},  {"%l5k", 2, 0, 0, 0},
        {"%llhk", 4, 0, 0, 0}, {"%hhlk", 5, 0, 0, 0}, {"%jk", 7, 0, 0, 0},   {"%jLk", 7, 0, 1, 0},
        {"%zLhk", 6, 0, 1, 0}, {"%tLlk", 8, 0, 0, 1}, {"%jLLk", 7, 0, 0, 1}, {"%zhLk", 6, 0, 0, 1},
        {"%tlk", 8, 0, 0, 1},  {"%jzLk", 7, 0, 1, 0},
    };
    for (const LenRow &r : rows) {
        t_data d = parse(r.format);
        EXPECT_EQ(d.length, r.length) << r.format;
        EXPECT_EQ(d.h_mark, r.h_mark) << r.format;
        EXPECT_EQ(d.big_l_mark, r.big_l_mark) << r.format;
        EXPECT_EQ(d.small_l_mark, r.small_l_mark) << r.format;
    }
}

TEST(Parser, CutOffDirectiveKeepsWhatItRead) {
    t_data *list = new_record();
    const char *fmt = "%-*.";
    va_list ap{};
    int32_t end = 0;
    // The parameter n carries no data; va_start needs a named parameter in front of the variable
    // ones. The 4 passed below is what the '*' reads.
    auto run = [&](int n, ...) {
        va_start(ap, n);
        end = zq_precent(fmt, &ap, list, 0);
        va_end(ap);
    };
    run(0, 4);
    EXPECT_EQ(end, 4); // the index of the terminating NUL
    // '.' is also the reset value of type, so a directive cut off before its letter leaves no
    // conversion to run.
    EXPECT_EQ(list->type, '.');
    EXPECT_EQ(list->width, 4);
    EXPECT_EQ(list->point, '.');
    zq_clean_all(list);
}

TEST(Parser, DigitAndLetterClasses) {
    // The range covers the values of both signed and unsigned char, so bytes above 127 are tested
    // in either form. A match has to compare equal to true, that is, to 1.
    for (int c = -128; c < 256; ++c) {
        EXPECT_EQ(zq_isdigit(c), c >= '0' && c <= '9') << c;
        EXPECT_EQ(zq_isalpha(c), (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) << c;
    }
}

// The readers return the index of the last character they used, not the one after it: "ll" gives
// 1, "ld" gives 0 and "123x" gives 2. The record is reset between calls because modifiers build on
// what it already holds.
TEST(Parser, ReturnValuesOfTheModifierReaders) {
    t_data *list = new_record();
    EXPECT_EQ(zq_l("ll", 0, list), 1);
    zq_clean_list(list);
    EXPECT_EQ(zq_l("ld", 0, list), 0);
    zq_clean_list(list);
    EXPECT_EQ(zq_h("hh", 0, list), 1);
    zq_clean_list(list);
    EXPECT_EQ(zq_take_digit("123x", 0, list), 2);
    EXPECT_EQ(list->width, 123);
    zq_clean_all(list);
}

// ---- the output layer's failure paths ----

TEST(Output, ClosedDescriptorFails) {
    auto [result, err] = zqtest::with_stdout_fd(-1, [] { return zq_printf("abc"); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(err, EBADF);
}

TEST(Output, FullDeviceFails) {
    // On Linux this device opens normally but fails writes with ENOSPC, so the error arises in the
    // output step and not in open.
    int fd = open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    auto [result, err] = zqtest::with_stdout_fd(fd, [] { return zq_printf("abc%5%"); });
    close(fd);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(err, ENOSPC);
}

TEST(Output, PipeWithoutReaderFails) {
    // A write to such a pipe also raises SIGPIPE, whose default action ends the process. EPIPE can
    // be seen only while that signal is ignored, blocked or handled.
    auto [result, err] = zqtest::with_pipe_without_reader(
        [](int fd) { return zqtest::with_stdout_fd(fd, [] { return zq_printf("abc"); }); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(err, EPIPE);
}

TEST(Output, SlowReaderLosesNothing) {
    // A reader that takes a few bytes at a time while a long call writes
    // into a pipe of the smallest size: partial writes must be resumed.
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    fcntl(p[1], F_SETPIPE_SZ, 4096);
    std::string got;
    // The reader must be running before the print starts: the text is far larger than the pipe, so
    // the writer would otherwise block for good.
    std::thread reader([&] {
        char chunk[7];
        ssize_t n;
        while ((n = read(p[0], chunk, sizeof chunk)) > 0) {
            got.append(chunk, static_cast<size_t>(n));
            usleep(10);
        }
    });
    std::string text(200000, 'x');
    // A changing letter at every 97th place makes a lost, repeated or swapped piece visible, which
    // a run of equal characters would hide. None is a '%', so the text can serve as the format.
    for (size_t k = 0; k < text.size(); k += 97)
        text[k] = static_cast<char>('a' + k % 26);
    // The first call prints nothing and returns 0, so the sum is still the length of the text.
    auto [result, err] =
        zqtest::with_stdout_fd(p[1], [&] { return zq_printf("%s", "") + zq_printf(text.c_str()); });
    // The write end is closed before the join, because read returns 0 only when no writer is left;
    // the other order would hang.
    close(p[1]);
    reader.join();
    close(p[0]);
    EXPECT_EQ(result, static_cast<int>(text.size()));
    EXPECT_EQ(got, text);
}

TEST(Output, InterruptedWritesLoseNothing) {
    // A timer signal whose handler does not restart system calls keeps
    // interrupting the writes into a pipe that a slow reader drains.
    zqtest::InterruptedPipe interrupted;
    ASSERT_TRUE(interrupted.start());
    std::string text(300000, 'y');
    for (size_t k = 0; k < text.size(); k += 89)
        text[k] = static_cast<char>('A' + k % 26);
    // An interrupted write either fails with EINTR or returns a short count if some bytes had
    // already gone out. Both must be continued from the right place for the text to arrive whole.
    auto [result, err] =
        zqtest::with_stdout_fd(interrupted.writer(), [&] { return zq_printf(text.c_str()); });
    std::string got = interrupted.finish();
    EXPECT_EQ(result, static_cast<int>(text.size())) << "errno " << err;
    EXPECT_EQ(got, text);
}

TEST(Output, CountPastIntMaxIsOverflow) {
    // INT_MAX characters of padding plus one more: refused before any of it
    // is written, so the test costs nothing.
    auto c = capture_stdout([] { return zq_printf("x%2147483647%"); });
    EXPECT_EQ(c.result, -1);
    EXPECT_EQ(c.err, EOVERFLOW);
    EXPECT_EQ(c.out, "x"); // the text before the refused field

    // The magnitude of INT_MIN is 2147483648, already past INT_MAX by itself, so this field is
    // refused with no text in front of it.
    c = capture_stdout([] { return zq_printf("%*%", INT_MIN); });
    EXPECT_EQ(c.result, -1);
    EXPECT_EQ(c.err, EOVERFLOW);
    EXPECT_EQ(c.out, "");
}

} // namespace
