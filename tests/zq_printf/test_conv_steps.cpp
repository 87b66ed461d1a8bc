// SPDX-License-Identifier: MIT
// The named steps of the conversions, called one by one as their contracts
// say (heap texts in, heap texts out), agree with the conversion entries;
// their failure paths; and the limits: a field past INT_MAX is refused before
// any of it is written, and huge widths and precisions need no memory.
#include "capped_child.hpp"
#include "capture.hpp"
#include "compat/core/zq_out.hpp"
#include "record.hpp"
#include "under_asan.hpp"
#include "zq_printf.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using zqtest::capture_stdout;
using namespace std::string_literals;

namespace {

using zqtest::new_record;

// Runs the parser over the directive fmt (its arguments follow).
void parse_into(t_data *list, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    zq_precent(fmt, &ap, list, 0);
    va_end(ap);
}

// A record holding what the directive `fmt` (closed by the unknown letter
// "k", which runs no conversion) says, with `type` as its letter.
t_data *parsed_record(const std::string &fmt, char type) {
    t_data *list = new_record();
    parse_into(list, (fmt + "k").c_str());
    list->type = type;
    return list;
}

struct StepRun {
    std::string out;
    int64_t ret = 0;
    int error = 0;
};

// Runs fn(list) on `list` with descriptor 1 captured and the call buffer
// flushed, then frees the record.
template <class Fn> StepRun run_steps(t_data *list, Fn fn) {
    StepRun r;
    r.out = capture_stdout([&] {
                fn(list);
                zq::flush(list);
                return 0;
            }).out;
    r.ret = list->ret;
    r.error = list->error;
    zq_clean_all(list);
    return r;
}

std::string take(char *text) {
    std::string s = text != nullptr ? text : "<null>";
    std::free(text);
    return s;
}

TEST(TextSteps, DigitTexts) {
    EXPECT_EQ(take(zq_conversion_d(LLONG_MIN)), "-9223372036854775808");
    EXPECT_EQ(take(zq_conversion_d(LLONG_MAX)), "9223372036854775807");
    EXPECT_EQ(take(zq_conversion_d(0)), "0");
    EXPECT_EQ(take(zq_conversion_d(-7)), "-7");
    EXPECT_EQ(take(zq_conversion_u(UINT64_MAX, 10)), "18446744073709551615");
    EXPECT_EQ(take(zq_conversion_u(5, 2)), "101");
    EXPECT_EQ(take(zq_conversion_u(0, 10)), "0");
    EXPECT_EQ(take(zq_conversion_o(UINT64_MAX, 8)), "1777777777777777777777");
    EXPECT_EQ(take(zq_conversion_p(UINT64_MAX, 16)), "ffffffffffffffff");
    EXPECT_EQ(take(zq_conversion_x(0xabcdef, 16, nullptr)), "abcdef");
    t_data *list = new_record();
    list->type = 'X';
    EXPECT_EQ(take(zq_conversion_x(0xabcdef, 16, list)), "ABCDEF");
    zq_clean_all(list);
}

// A base that the digit table cannot serve gives no text instead of a
// division by zero, an endless loop or a read past the table.
TEST(TextSteps, BasesOutsideTheTableGiveNoText) {
    EXPECT_EQ(zq_conversion_u(5, 0), nullptr);
    EXPECT_EQ(zq_conversion_u(5, 1), nullptr);
    EXPECT_EQ(zq_conversion_u(5, 11), nullptr);
    EXPECT_EQ(zq_conversion_o(5, 9), nullptr);
    EXPECT_EQ(zq_conversion_x(5, 17, nullptr), nullptr);
    EXPECT_EQ(zq_conversion_p(5, -16), nullptr);
}

// The steps chained by hand print what the conversion entry prints, over a
// grid of flags, widths, precisions and values.
TEST(TextSteps, ChainedStepsAgreeWithTheEntries) {
    const char *const flags[] = {"", "-", "0", "+", " ", "#", "#0", "-#", "+0", " 0-"};
    const char *const widths[] = {"", "1", "7", "22"};
    const char *const precisions[] = {"", ".", ".0", ".3", ".21"};
    const long long values[] = {0, 1, 8, 255, -1, LLONG_MIN};
    const char letters[] = {'d', 'u', 'o', 'x', 'X', 'p'};
    int checked = 0;
    for (const char *f : flags)
        for (const char *w : widths)
            for (const char *p : precisions)
                for (char letter : letters)
                    for (long long v : values) {
                        std::string spec = "%"s + f + w + p;
                        std::string fmt = spec + (letter == 'd'   ? "lld"
                                                  : letter == 'p' ? "p"
                                                                  : "ll"s + letter);
                        auto u = static_cast<uint64_t>(v);
                        auto ptr = static_cast<uintptr_t>(u); // a pointer's width: 32 or 64
                        auto c = capture_stdout([&] {
                            return letter == 'p'
                                       ? zq_printf(fmt.c_str(), reinterpret_cast<void *>(ptr))
                                       : zq_printf(fmt.c_str(), v);
                        });
                        t_data *list = parsed_record(spec, letter);
                        StepRun steps = run_steps(list, [&](t_data *l) {
                            switch (letter) {
                            case 'd':
                                zq_plus_space(l, zq_accuracy(l, zq_conversion_d(v)));
                                break;
                            case 'u':
                                zq_width_d(l, zq_accuracy_u(l, zq_conversion_u(u, 10)));
                                break;
                            case 'o':
                                zq_oktotorp(l, zq_accuracy_o(l, zq_conversion_o(u, 8)));
                                break;
                            case 'p': {
                                char *digits = zq_conversion_p(ptr, 16);
                                char *text = zq_strjoin("0x", digits);
                                std::free(digits);
                                zq_width_d(l, zq_accuracy_p(l, text));
                                break;
                            }
                            default:
                                l->nol = u == 0;
                                zq_oktotorp_x(l, zq_accuracy_x(l, zq_conversion_x(u, 16, l)));
                            }
                        });
                        ASSERT_EQ(steps.out, c.out) << fmt << " of " << v;
                        ASSERT_EQ(steps.ret, c.result) << fmt << " of " << v;
                        ++checked;
                    }
    EXPECT_EQ(checked, 10 * 4 * 5 * 6 * 6);
}

TEST(WidthStage, FillRules) {
    struct Case {
        const char *directive, *text, *expected;
    };
    const Case cases[] = {
        {"%6", "-42", "   -42"},   {"%06", "-42", "-00042"},  {"%06", "0xff", "0x00ff"},
        {"%06", "0Xff", "0X00ff"}, {"%06", "+7", "+00007"},   {"%06", " 7", " 00007"},
        {"%06", "abc", "000abc"},  {"%06.1", "-4", "    -4"}, {"%-6", "-4", "-4    "},
        {"%6", "-4", "    -4"},    {"%03", "abc", "abc"},     {"%01", "abcd", "abcd"},
        {"%3", "", "   "},         {"%03.0", "", "   "},      {"%", "xy", "xy"},
    };
    for (const Case &k : cases) {
        t_data *list = parsed_record(k.directive, 'd');
        StepRun r = run_steps(list, [&](t_data *l) { zq_width_d(l, strdup(k.text)); });
        EXPECT_EQ(r.out, k.expected) << k.directive << " of " << k.text;
        EXPECT_EQ(r.ret, static_cast<int64_t>(std::strlen(k.expected))) << k.directive;
    }
}

// The fill routines take the number of fill characters in `width` and free
// the text and any buffer they are handed (LeakSanitizer checks).
TEST(WidthStage, FillRoutinesFreeWhatTheyAreGiven) {
    t_data *list = new_record();
    StepRun r = run_steps(list, [](t_data *l) {
        l->width = 2;
        zq_point_d(l, strdup("ab"), static_cast<char *>(std::malloc(5)));
        l->width = 1;
        zq_minus_d(l, strdup("cd"), nullptr);
        l->width = 3;
        l->minus_null = '0';
        zq_null_d(l, strdup("-5"), static_cast<char *>(std::malloc(6)));
    });
    EXPECT_EQ(r.out, "  abcd -0005");
}

TEST(CharacterSteps, NulPathCountsTheWidth) {
    t_data *list = new_record();
    StepRun r = run_steps(list, [](t_data *l) {
        l->width = 3;
        l->minus_null = '-';
        zq_null(l, static_cast<char *>(std::calloc(2, 1)));
        l->width = 2; // zq_minus_null takes the fill count
        l->minus_null = '0';
        zq_minus_null(l, static_cast<char *>(std::calloc(2, 1)),
                      static_cast<char *>(std::malloc(3)));
        l->width = 4;
        l->minus_null = '.';
        zq_width_null(l, static_cast<char *>(std::calloc(2, 1)));
    });
    EXPECT_EQ(r.out, "\0  00\0   \0"s);
    EXPECT_EQ(r.ret, 10);
}

TEST(StringSteps, RoutinesPadAndFreeTheirBuffer) {
    t_data *list = parsed_record("%-7.2", 's');
    StepRun r = run_steps(list, [](t_data *l) {
        l->len = 5;
        zq_first_s(l, "hello", static_cast<char *>(std::malloc(8)));
        l->width = 3; // the fill count
        zq_list_null(l, "ab", nullptr);
    });
    EXPECT_EQ(r.out, "he     000ab");
}

// Runs zq_allocation, the dispatch step, on `list` with the arguments that
// follow.
void allocate(t_data *list, ...) {
    va_list ap;
    va_start(ap, list);
    zq_allocation(list, &ap);
    va_end(ap);
}

// The record codes L like h; its marks tell them apart: a lone L reads a
// long double for f, an L spoilt by h reads a double, as the entries do.
TEST(Dispatch, LongDoubleLengthReachesTheFloatStep) {
    const long double wide = 1.0L + 0x1p-60L; // not a double's value on x87
    StepRun l = run_steps(parsed_record("%.3L", 'f'), [&](t_data *r) { allocate(r, 2.5L); });
    EXPECT_EQ(l.out, "2.500");
    StepRun w = run_steps(parsed_record("%.20L", 'f'), [&](t_data *r) { allocate(r, wide); });
    EXPECT_EQ(w.out, capture_stdout([&] { return zq_printf("%.20Lf", wide); }).out);
    StepRun h = run_steps(parsed_record("%.3hL", 'f'), [](t_data *r) { allocate(r, 2.5, 7.0); });
    EXPECT_EQ(h.out, "2.500");
}

// The null pointer's steps: with a precision above 0 the "0" flag pads with
// spaces, with a precision of 0 (or none) with zeros; "-" pads behind.
TEST(StringSteps, NullPointerFillFollowsThePrecision) {
    struct Row {
        const char *spec, *expected;
    };
    const Row rows[] = {
        {"%05.1", "    ("},  {"%05.0", "00000"},    {"%05.", "00000"},
        {"%08", "00(null)"}, {"%08.3", "     (nu"}, {"%-05.1", "(    "},
        {"%5.1", "    ("},   {"%.2", "(n"},         {"%3", "(null)"},
    };
    for (const Row &row : rows) {
        StepRun r = run_steps(parsed_record(row.spec, 's'), [](t_data *l) { zq_null_s(l); });
        EXPECT_EQ(r.out, row.expected) << row.spec;
        EXPECT_EQ(r.ret, static_cast<int64_t>(std::strlen(row.expected))) << row.spec;
    }
}

// A null text handed to a step is memory an earlier step could not get: the
// call fails with ENOMEM and nothing is written.
TEST(TextSteps, LostTextFailsTheCall) {
    t_data *list = parsed_record("%5", 'd');
    StepRun r = run_steps(list, [](t_data *l) {
        zq_plus_space(l, zq_accuracy(l, nullptr));
        zq_width_d(l, nullptr);
        zq_oktotorp(l, nullptr);
        zq_oktotorp_x(l, nullptr);
        EXPECT_EQ(zq_accuracy_u(l, nullptr), nullptr);
        EXPECT_EQ(zq_null_p(nullptr, l), nullptr);
    });
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.error, ENOMEM);
}

// Fields the count cannot hold fail with EOVERFLOW at once: nothing of them
// is written, and nothing is held or streamed first; the text in front of
// them is whole output and is written.
TEST(Limits, FieldsPastIntMaxAreRefusedUpFront) {
    auto refused = [](zqtest::Captured c, const char *before, const char *what) {
        EXPECT_EQ(c.result, -1) << what;
        EXPECT_EQ(c.err, EOVERFLOW) << what;
        EXPECT_EQ(c.out, before) << what;
    };
    refused(capture_stdout([] { return zq_printf("x%2147483647d", 1); }), "x", "width d");
    refused(capture_stdout([] { return zq_printf("-%.2147483647d", -1); }), "-", "precision d");
    refused(capture_stdout([] { return zq_printf("%+.2147483647d", 1); }), "",
            "sign and precision");
    refused(capture_stdout([] { return zq_printf("-%.2147483647o", 1u); }), "-", "precision o");
    refused(capture_stdout([] { return zq_printf("%#.2147483647x", 1u); }), "",
            "prefix and precision");
    refused(capture_stdout([] { return zq_printf("%.2147483647p", (void *)1); }), "",
            "precision p");
    refused(capture_stdout([] { return zq_printf("ab%2147483646c", 'A'); }), "ab", "width c");
    refused(capture_stdout([] { return zq_printf("a%2147483647c", 0); }), "a", "width NUL");
    refused(capture_stdout([] { return zq_printf("a%2147483647s", "abc"); }), "a", "width s");
    refused(capture_stdout([] { return zq_printf("a%-2147483647u", 1u); }), "a", "width u");
}

// In a child whose address space is capped at a little more than it uses,
// widths and precisions of 300 million print (to /dev/null) with the right
// count, while a named step asked for a text that big reports ENOMEM.
TEST(Limits, HugeFieldsNeedNoMemory) {
#ifdef ZQ_UNDER_ASAN
    GTEST_SKIP() << "AddressSanitizer reserves address space; the cap would not hold";
#else
    if (!zqtest::address_space_cap_enforced()) GTEST_SKIP() << zqtest::kCapIgnored;
    int status = zqtest::in_capped_child([] {
        const int n = 300000000;
        int got = zq_printf("%*d|%.*u|%*s|%-*c|%0*x", n, -1, n, 7u, n, "s", n, 0, n, 255u);
        if (got != 5 * n + 4) return 13;

        t_data *list = new_record();
        list->point = '.';
        list->accuracy = INT_MAX; // the text itself would be 2 GiB
        char *text = zq_accuracy(list, strdup("5"));
        if (text != nullptr || list->error != ENOMEM) return 14;
        zq_clean_all(list);
        return 0;
    });
    EXPECT_EQ(status, 0);
#endif
}

} // namespace
