// SPDX-License-Identifier: MIT
// The value-showing assertions behind QK_ASSERT_INT_EQ and its kin: each
// compares, and on a failure builds a text with the place and both values,
// "t.c:42: len == 3: got 4", short enough for the report's 80 characters
// when the values are; the whole text (up to 1 KiB) goes to --tap and
// --junit. Strings, memory blocks and captured output show a short view
// around the first difference; texts of several lines add a unified line
// diff, and memory blocks a hex dump of the rows that differ, as the
// failure's detail (up to 4 KiB). Integer arrays name the index of the first
// difference; ULP checks of float and long double count places from the
// type's own limits. Texts are made with vsnprintf in the test's process;
// the diff's tables are allocated on a failure only, never on a pass.
//
// A passing check formats nothing. The texts of a failure are copied when it
// is recorded, so nothing here outlives the call.
#include "test/test_run.hpp"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sys/types.h>
#include <type_traits>
#include <unistd.h>

namespace {

constexpr size_t kWindow = 20; // characters shown on each side of a difference

const char *base_name(const char *file) {
    if (file == nullptr) return "?";
    const char *slash = std::strrchr(file, '/');
    return slash != nullptr ? slash + 1 : file;
}

template <class T> bool holds(int op, T a, T b) {
    switch (op) {
    case QK_OP_EQ:
        return a == b;
    case QK_OP_NE:
        return a != b;
    case QK_OP_LT:
        return a < b;
    case QK_OP_LE:
        return a <= b;
    case QK_OP_GT:
        return a > b;
    case QK_OP_GE:
        return a >= b;
    }
    return false;
}

template <size_t Cap> struct BasicText {
    char buf[Cap];
    size_t len = 0;

    BasicText() { buf[0] = '\0'; }
    void vadd(const char *format, va_list ap) {
        if (len >= sizeof buf - 1) return;
        int n = std::vsnprintf(buf + len, sizeof buf - len, format, ap);
        if (n > 0) len = std::min(len + static_cast<size_t>(n), sizeof buf - 1);
    }

    void add(const char *format, ...) __attribute__((format(printf, 2, 3))) {
        va_list ap;
        va_start(ap, format);
        vadd(format, ap);
        va_end(ap);
    }
    // Bytes as a C string literal's contents: escapes for quotes, backslashes
    // and anything not printable.
    void quoted(const char *bytes, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            auto c = static_cast<unsigned char>(bytes[i]);
            if (c == '"' || c == '\\')
                add("\\%c", c);
            else if (c == '\n')
                add("\\n");
            else if (c == '\t')
                add("\\t");
            else if (c < 0x20 || c >= 0x7f)
                add("\\x%02x", c);
            else
                add("%c", c);
        }
    }
    // "..." + the window of `bytes` around `at` + "...", quoted.
    void window(const char *bytes, size_t n, size_t at) {
        size_t from = at > kWindow ? at - kWindow : 0;
        size_t to = std::min(n, at + kWindow);
        add("%s\"", from > 0 ? "..." : "");
        quoted(bytes + from, to - from);
        add("\"%s", to < n ? "..." : "");
    }
    void hex_window(const unsigned char *bytes, size_t n, size_t at) {
        size_t from = at > 8 ? at - 8 : 0;
        size_t to = std::min(n, at + 8);
        add("%s", from > 0 ? "... " : "");
        for (size_t i = from; i < to; ++i)
            add(i == at ? "[%02x]%s" : "%02x%s", bytes[i], i + 1 < to ? " " : "");
        add("%s", to < n ? " ..." : "");
    }
};

using Text = BasicText<qk::kTextMax + 1>;
// Lines that explain a failure below its text: a diff, a hex dump.
using Detail = BasicText<qk::kDetailMax>;

void fail(t_test *test, const char *file, int line, int fatal, const char *cond, const Text &text,
          const Detail *detail = nullptr) {
    test_assert_prep(test, cond, text.buf, test->expected_signum);
    qk::record_failure(test, file, line, fatal != 0,
                       detail != nullptr && detail->len > 0 ? detail->buf : nullptr);
    // Non-fatal: the body goes on, and the text in this frame is gone.
    test->msg = nullptr;
}

void pass(t_test *test, const char *file, int line, const char *cond) {
    test_assert_prep(test, cond, nullptr, test->expected_signum);
    qk_checkpoint_at(test, file, line);
}

// True when `text` is how the value itself reads, so that it need not be
// shown twice ("len == 3: got 4", not "got 4, expected 3").
bool literal_of(const char *text, const char *value) {
    if (text == nullptr) return false;
    size_t n = std::strlen(value);
    if (std::strncmp(text, value, n) != 0) return false;
    return text[n + std::strspn(text + n, "uUlL")] == '\0';
}

// Where two byte strings first differ (n when one is a prefix of the other).
size_t first_difference(const char *a, size_t an, const char *b, size_t bn) {
    size_t n = std::min(an, bn);
    size_t i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

void describe_difference(Text *text, const char *got, size_t got_n, const char *want,
                         size_t want_n) {
    size_t at = first_difference(got, got_n, want, want_n);
    bool short_enough = got_n <= 2 * kWindow && want_n <= 2 * kWindow;
    if (short_enough) {
        text->add("got \"");
        text->quoted(got, got_n);
        text->add("\", expected \"");
        text->quoted(want, want_n);
        text->add("\"");
        return;
    }
    text->add("differ at byte %zu: got ", at);
    text->window(got, got_n, at);
    text->add(", expected ");
    text->window(want, want_n, at);
}

// ---- Unified line diff ------------------------------------------------------

// A line of a text: its bytes without the line break.
struct Line {
    const char *at;
    size_t len;
};

constexpr size_t kDiffLines = 256; // past this many lines a side, no diff (its table grows square)
constexpr size_t kContext = 3;     // unchanged lines shown around a change

// The text's lines into lines[0..max); the count, or max + 1 when there are more.
size_t split_lines(const char *text, Line *lines, size_t max) {
    size_t n = 0;
    const char *p = text;
    while (*p != '\0') {
        const char *end = std::strchr(p, '\n');
        size_t len = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
        if (n == max) return max + 1;
        lines[n++] = {p, len};
        p += len + (end != nullptr ? 1 : 0);
    }
    return n;
}

bool same_line(const Line &a, const Line &b) {
    return a.len == b.len && std::memcmp(a.at, b.at, a.len) == 0;
}

// True for a text of several lines: a line break with more after it.
bool several_lines(const char *text) {
    const char *brk = std::strchr(text, '\n');
    return brk != nullptr && brk[1] != '\0';
}

// "--- expected", "+++ got", then hunks of "@@ -a,n +b,m @@" with the
// lines of the expected text marked "-", those of the got text "+" and the
// common ones " ", from a longest common subsequence of lines. Nothing when
// either text has more than kDiffLines lines or memory runs out.
void line_diff(Detail *out, const char *got, const char *want) {
    auto *lines = static_cast<Line *>(std::malloc(2 * (kDiffLines + 1) * sizeof(Line)));
    if (lines == nullptr) return;
    Line *a = lines;                  // expected
    Line *b = lines + kDiffLines + 1; // got
    size_t m = split_lines(want, a, kDiffLines);
    size_t n = split_lines(got, b, kDiffLines);
    // lcs[i * (n + 1) + j]: the longest common subsequence of a[i..m) and b[j..n).
    auto *lcs = m <= kDiffLines && n <= kDiffLines
                    ? static_cast<uint16_t *>(std::calloc((m + 1) * (n + 1), sizeof(uint16_t)))
                    : nullptr;
    // The edit script: ' ', '-' or '+' and the line's index on its side.
    struct Op {
        char kind;
        size_t ai, bi;
    };
    auto *ops = lcs != nullptr ? static_cast<Op *>(std::malloc((m + n + 1) * sizeof(Op))) : nullptr;
    if (ops == nullptr) {
        std::free(lcs);
        std::free(lines);
        return;
    }
    for (size_t i = m; i-- > 0;)
        for (size_t j = n; j-- > 0;)
            lcs[i * (n + 1) + j] =
                same_line(a[i], b[j])
                    ? static_cast<uint16_t>(lcs[(i + 1) * (n + 1) + j + 1] + 1)
                    : std::max(lcs[(i + 1) * (n + 1) + j], lcs[i * (n + 1) + j + 1]);
    size_t count = 0;
    size_t i = 0, j = 0;
    while (i < m || j < n) {
        if (i < m && j < n && same_line(a[i], b[j]))
            ops[count++] = {' ', i++, j++};
        else if (j == n || (i < m && lcs[(i + 1) * (n + 1) + j] >= lcs[i * (n + 1) + j + 1]))
            ops[count++] = {'-', i++, j};
        else
            ops[count++] = {'+', i, j++};
    }
    out->add("--- expected\n+++ got\n");
    for (size_t k = 0; k < count;) {
        if (ops[k].kind == ' ') {
            ++k;
            continue;
        }
        // A hunk: kContext lines before this change, every change that
        // follows within 2 * kContext unchanged lines, kContext lines after.
        size_t from = k > kContext ? k - kContext : 0;
        size_t last_change = k;
        for (size_t t = k; t < count && t - last_change <= 2 * kContext; ++t)
            if (ops[t].kind != ' ') last_change = t;
        size_t to = std::min(count, last_change + 1 + kContext);
        size_t a_n = 0, b_n = 0;
        for (size_t t = from; t < to; ++t) {
            if (ops[t].kind != '+') ++a_n;
            if (ops[t].kind != '-') ++b_n;
        }
        out->add("@@ -%zu,%zu +%zu,%zu @@\n", ops[from].ai + (a_n > 0 ? 1 : 0), a_n,
                 ops[from].bi + (b_n > 0 ? 1 : 0), b_n);
        for (size_t t = from; t < to; ++t) {
            const Line &line = ops[t].kind == '+' ? b[ops[t].bi] : a[ops[t].ai];
            out->add("%c%.*s\n", ops[t].kind, static_cast<int>(line.len), line.at);
        }
        k = to;
    }
    if (out->len > 0 && out->buf[out->len - 1] == '\n') out->buf[--out->len] = '\0';
    std::free(ops);
    std::free(lcs);
    std::free(lines);
}

// ---- Hex dump -----------------------------------------------------------------

constexpr size_t kDumpRow = 16;
constexpr size_t kDumpRows = 4; // rows with a difference shown

// Each row of 16 bytes that holds a difference, got over expected, with the
// differing bytes marked "^^" below:
//   00000010  got      01 02 03 04 ...
//             expected 01 02 09 04 ...
//                            ^^
void hex_dump(Detail *out, const unsigned char *got, const unsigned char *want, size_t n) {
    size_t shown = 0;
    size_t more = 0;
    for (size_t row = 0; row < n; row += kDumpRow) {
        size_t end = std::min(n, row + kDumpRow);
        bool differs = std::memcmp(got + row, want + row, end - row) != 0;
        if (!differs) continue;
        if (shown == kDumpRows) {
            ++more;
            continue;
        }
        ++shown;
        out->add("%08zx  got     ", row);
        for (size_t i = row; i < end; ++i)
            out->add(" %02x", got[i]);
        out->add("\n          expected");
        for (size_t i = row; i < end; ++i)
            out->add(" %02x", want[i]);
        out->add("\n                  ");
        size_t last = row;
        for (size_t i = row; i < end; ++i)
            if (got[i] != want[i]) last = i;
        for (size_t i = row; i <= last; ++i)
            out->add(got[i] != want[i] ? " ^^" : "   ");
        out->add("\n");
    }
    if (more > 0) out->add("(%zu more rows differ)\n", more);
    if (out->len > 0 && out->buf[out->len - 1] == '\n') out->buf[--out->len] = '\0';
}

// ---- ULPs of any floating type ---------------------------------------------

// A value's place on its type's grid, as (binade, significand) from the
// type's own limits: x = M * 2^(e - digits) with M in [2^(digits-1),
// 2^digits) for a normal x; subnormals share the lowest binade's spacing,
// and infinity is the place after the largest finite value. No assumption
// about the type's bits. On a binary IEEE format the grid is the set of the
// type's values, so places count representable values. A long double made
// of two doubles has values off its grid of LDBL_MANT_DIG-bit significands
// (1 + 2^-1074 is one, and its largest value is not the grid's last): there
// M has a fraction, and a distance is rounded up to whole places.
template <class T> struct Place {
    long binade;
    T significand;
};
template <class T> Place<T> place_of(T x) {
    constexpr int digits = std::numeric_limits<T>::digits;
    constexpr int min_exp = std::numeric_limits<T>::min_exponent;
    T half = std::ldexp(T(1), digits - 1);
    if (std::isinf(x)) {
        Place<T> last = place_of(std::numeric_limits<T>::max());
        last.significand += 1;
        return last;
    }
    // A subnormal's significand, x / 2^(min_exp - digits), scaled exactly.
    if (x < std::numeric_limits<T>::min())
        return {min_exp - 1L, std::ldexp(x, digits - min_exp) + half};
    // x scaled to its binade's significand in one step: a fraction made
    // first (frexp's) would lose the low part of a pair of doubles such as
    // 1 + 2^-1074, whose half is no double.
    int e = 0;
    std::frexp(x, &e);
    return {static_cast<long>(e), std::ldexp(x, digits - e)};
}
// d >= 0 rounded up to a whole number, without the maths library (libqk
// needs none): through an integer below 2^64; a larger distance is beyond
// any bound a long long gives, rounded or not.
template <class T> T round_up(T d) {
    if (!(d < std::ldexp(T(1), 64))) return d;
    auto whole = static_cast<unsigned long long>(d);
    return T(whole) < d ? T(whole) + 1 : T(whole);
}

// |a - b| in places of the type, rounded up: different values are at least
// one place apart (exact while it fits the type's significand, which a
// distance worth reporting in ULPs does).
template <class T> T places_apart(T a, T b) {
    if (a == b) return 0; // +0 and -0 too
    constexpr int digits = std::numeric_limits<T>::digits;
    T half = std::ldexp(T(1), digits - 1);
    bool neg_a = std::signbit(a), neg_b = std::signbit(b);
    Place<T> pa = place_of(std::fabs(a));
    Place<T> pb = place_of(std::fabs(b));
    auto from_zero = [&](const Place<T> &p) {
        return T(p.binade - (std::numeric_limits<T>::min_exponent - 1)) * half +
               (p.significand - half);
    };
    T d = neg_a != neg_b
              ? from_zero(pa) + from_zero(pb)
              : std::fabs(T(pb.binade - pa.binade) * half + (pb.significand - pa.significand));
    return std::max(T(1), round_up(d));
}

template <class T>
void check_ulp(t_test *test, const char *file, int line, int fatal, const char *cond, T a, T b,
               long long ulps, const char *spec) {
    if (test == nullptr) return;
    Text text;
    text.add("%s:%d: %s: ", base_name(file), line, cond);
    long double la = a, lb = b;
    if (ulps < 0) {
        text.add("a negative number of ULPs (%lld)", ulps);
        return fail(test, file, line, fatal, cond, text);
    }
    if (std::isnan(a) || std::isnan(b)) {
        text.add("got ");
        text.add(spec, la);
        text.add(", expected ");
        text.add(spec, lb);
        text.add(": NaN is never near");
        return fail(test, file, line, fatal, cond, text);
    }
    T apart = places_apart(a, b);
    if (apart <= static_cast<T>(ulps)) return pass(test, file, line, cond);
    text.add("got ");
    text.add(spec, la);
    text.add(", expected ");
    text.add(spec, lb);
    text.add(" within %lld ULP%s (%.0Lf apart)", ulps, ulps == 1 ? "" : "s",
             static_cast<long double>(apart));
    fail(test, file, line, fatal, cond, text);
}

// The unsigned integer of sizeof(U) bytes at p, widened both ways.
template <class U> void widen(const unsigned char *p, long long *s, unsigned long long *u) {
    U v;
    std::memcpy(&v, p, sizeof v);
    *u = v;
    *s = static_cast<std::make_signed_t<U>>(v);
}

// One element of an integer array, widened.
bool element(const void *array, size_t size, size_t i, long long *s, unsigned long long *u) {
    const auto *p = static_cast<const unsigned char *>(array) + i * size;
    switch (size) {
    case 1:
        widen<uint8_t>(p, s, u);
        break;
    case 2:
        widen<uint16_t>(p, s, u);
        break;
    case 4:
        widen<uint32_t>(p, s, u);
        break;
    case 8:
        widen<uint64_t>(p, s, u);
        break;
    default:
        return false;
    }
    return true;
}

// An integer comparison: `spec` prints one value of type T.
template <class T>
void check_number(t_test *test, const char *file, int line, int fatal, const char *cond, int op,
                  T a, T b, const char *b_text, const char *spec) {
    if (test == nullptr) return;
    if (holds(op, a, b)) return pass(test, file, line, cond);
    char a_value[32], b_value[32];
    std::snprintf(a_value, sizeof a_value, spec, a);
    std::snprintf(b_value, sizeof b_value, spec, b);
    Text text;
    text.add("%s:%d: %s: got %s", base_name(file), line, cond, a_value);
    if (!literal_of(b_text, b_value))
        text.add(", %s %s", op == QK_OP_EQ ? "expected" : "against", b_value);
    fail(test, file, line, fatal, cond, text);
}

// Doubles as integers in the order of the values, one apart for neighbours:
// the magnitude's bits counted up from 2^63 for a positive value, down for a
// negative one (so +0 and -0 are the same place, and the largest finite
// double is one below infinity).
uint64_t ulp_place(double x) {
    constexpr uint64_t kSign = uint64_t{1} << 63;
    uint64_t bits = std::bit_cast<uint64_t>(x);
    uint64_t magnitude = bits & ~kSign;
    return (bits & kSign) != 0 ? kSign - magnitude : kSign + magnitude;
}

} // namespace

extern "C" {

void qk_check_int(t_test *test, const char *file, int line, int fatal, const char *cond, int op,
                  long long a, long long b, const char *b_text) {
    check_number(test, file, line, fatal, cond, op, a, b, b_text, "%lld");
}

void qk_check_uint(t_test *test, const char *file, int line, int fatal, const char *cond, int op,
                   unsigned long long a, unsigned long long b, const char *b_text) {
    check_number(test, file, line, fatal, cond, op, a, b, b_text, "%llu");
}

void qk_check_str(t_test *test, const char *file, int line, int fatal, const char *cond, int op,
                  const char *a, const char *b) {
    if (test == nullptr) return;
    bool equal = (a == nullptr || b == nullptr) ? a == b : std::strcmp(a, b) == 0;
    if (equal == (op == QK_OP_EQ)) return pass(test, file, line, cond);
    Text text;
    text.add("%s:%d: %s: ", base_name(file), line, cond);
    if (op != QK_OP_EQ) {
        text.add("both are ");
        if (a == nullptr)
            text.add("null");
        else
            text.window(a, std::strlen(a), 0);
    } else if (a == nullptr || b == nullptr) {
        text.add("got %s", a == nullptr ? "null" : "");
        if (a != nullptr) text.window(a, std::strlen(a), 0);
        text.add(", expected %s", b == nullptr ? "null" : "");
        if (b != nullptr) text.window(b, std::strlen(b), 0);
    } else {
        describe_difference(&text, a, std::strlen(a), b, std::strlen(b));
        if (several_lines(a) || several_lines(b)) {
            Detail detail;
            line_diff(&detail, a, b);
            return fail(test, file, line, fatal, cond, text, &detail);
        }
    }
    fail(test, file, line, fatal, cond, text);
}

void qk_check_mem(t_test *test, const char *file, int line, int fatal, const char *cond, int op,
                  const void *a, const void *b, size_t n) {
    if (test == nullptr) return;
    const auto *x = static_cast<const unsigned char *>(a);
    const auto *y = static_cast<const unsigned char *>(b);
    bool equal = (x == nullptr || y == nullptr) ? x == y : std::memcmp(x, y, n) == 0;
    if (equal == (op == QK_OP_EQ)) return pass(test, file, line, cond);
    Text text;
    text.add("%s:%d: %s: ", base_name(file), line, cond);
    if (op != QK_OP_EQ) {
        text.add("the %zu bytes are equal", n);
    } else if (x == nullptr || y == nullptr) {
        text.add("got %s, expected %s", x == nullptr ? "null" : "a block",
                 y == nullptr ? "null" : "a block");
    } else {
        size_t at = first_difference(reinterpret_cast<const char *>(x), n,
                                     reinterpret_cast<const char *>(y), n);
        text.add("differ at byte %zu of %zu: got ", at, n);
        text.hex_window(x, n, at);
        text.add(", expected ");
        text.hex_window(y, n, at);
        Detail detail;
        hex_dump(&detail, x, y, n);
        return fail(test, file, line, fatal, cond, text, &detail);
    }
    fail(test, file, line, fatal, cond, text);
}

void qk_check_null(t_test *test, const char *file, int line, int fatal, const char *cond,
                   int want_null, const void *p) {
    if (test == nullptr) return;
    if ((p == nullptr) == (want_null != 0)) return pass(test, file, line, cond);
    Text text;
    if (want_null)
        text.add("%s:%d: %s: got %p", base_name(file), line, cond, p);
    else
        text.add("%s:%d: %s: got null", base_name(file), line, cond);
    fail(test, file, line, fatal, cond, text);
}

void qk_check_near(t_test *test, const char *file, int line, int fatal, const char *cond, double a,
                   double b, double tolerance) {
    if (test == nullptr) return;
    double diff = std::fabs(a - b);
    if (diff <= tolerance) return pass(test, file, line, cond); // false for NaN
    Text text;
    text.add("%s:%d: %s: got %.17g, expected %.17g within %g (off by %g)", base_name(file), line,
             cond, a, b, tolerance, diff);
    fail(test, file, line, fatal, cond, text);
}

void qk_check_double_ulp(t_test *test, const char *file, int line, int fatal, const char *cond,
                         double a, double b, long long ulps) {
    if (test == nullptr) return;
    Text text;
    text.add("%s:%d: %s: ", base_name(file), line, cond);
    if (ulps < 0) {
        text.add("a negative number of ULPs (%lld)", ulps);
        return fail(test, file, line, fatal, cond, text);
    }
    if (std::isnan(a) || std::isnan(b)) {
        text.add("got %.17g, expected %.17g: NaN is never near", a, b);
        return fail(test, file, line, fatal, cond, text);
    }
    uint64_t pa = ulp_place(a);
    uint64_t pb = ulp_place(b);
    uint64_t apart = pa > pb ? pa - pb : pb - pa;
    if (apart <= static_cast<unsigned long long>(ulps)) return pass(test, file, line, cond);
    text.add("got %.17g, expected %.17g within %lld ULP%s (%llu apart)", a, b, ulps,
             ulps == 1 ? "" : "s", static_cast<unsigned long long>(apart));
    fail(test, file, line, fatal, cond, text);
}

void qk_check_output(t_test *test, const char *file, int line, int fatal, const char *cond,
                     int mode, const char *expected) {
    if (test == nullptr) return;
    std::fflush(stdout);
    qk::RunContext *run = qk::context(test);
    Text text;
    text.add("%s:%d: %s: ", base_name(file), line, cond);
    int fd = run != nullptr ? run->out_fd : -1;
    off_t size = fd >= 0 ? lseek(fd, 0, SEEK_END) : -1;
    if (size < 0 || expected == nullptr) {
        text.add(expected == nullptr ? "the expected text is null"
                                     : "standard output is not captured here (in-process run?)");
        return fail(test, file, line, fatal, cond, text);
    }
    // Past the limit the runner drops the output (holes read as zeros).
    size_t got_n = std::min(static_cast<size_t>(size), run->output_limit);
    // The test's stdout stream counts what it printed past the limit
    // without writing it (test_capture.cpp).
    bool cut = got_n < static_cast<size_t>(size) ||
               (run->channel != nullptr &&
                __atomic_load_n(&run->channel->stdout_dropped, __ATOMIC_ACQUIRE) > 0);
    auto *got = static_cast<char *>(std::malloc(got_n + 1));
    if (got == nullptr) {
        text.add("no memory to read %zu bytes of output", got_n);
        return fail(test, file, line, fatal, cond, text);
    }
    ssize_t read_n = got_n > 0 ? pread(fd, got, got_n, 0) : 0;
    got_n = read_n > 0 ? static_cast<size_t>(read_n) : 0;
    got[got_n] = '\0';
    size_t want_n = std::strlen(expected);
    bool ok = false;
    if (mode == QK_OUTPUT_EXACT)
        ok = got_n == want_n && std::memcmp(got, expected, got_n) == 0;
    else if (mode == QK_OUTPUT_PREFIX)
        ok = got_n >= want_n && std::memcmp(got, expected, want_n) == 0;
    else
        ok = memmem(got, got_n, expected, want_n) != nullptr;
    if (ok) {
        std::free(got);
        return pass(test, file, line, cond);
    }
    if (mode == QK_OUTPUT_CONTAINS) {
        text.add("not found in %zu bytes: ", got_n);
        text.window(got, got_n, got_n > kWindow ? got_n - kWindow : 0);
    } else {
        size_t shown = mode == QK_OUTPUT_PREFIX ? std::min(got_n, want_n) : got_n;
        describe_difference(&text, got, shown, expected, want_n);
    }
    if (cut) text.add(" (the output past the first %zu bytes is not kept)", got_n);
    Detail detail;
    if (mode == QK_OUTPUT_EXACT && (several_lines(got) || several_lines(expected)))
        line_diff(&detail, got, expected);
    std::free(got);
    fail(test, file, line, fatal, cond, text, &detail);
}

void qk_fail_printf(t_test *test, const char *file, int line, int fatal, const char *cond,
                    const char *format, ...) {
    if (test == nullptr) return;
    Text text;
    text.add("%s:%d: ", base_name(file), line);
    if (format != nullptr) {
        va_list ap;
        va_start(ap, format);
        text.vadd(format, ap);
        va_end(ap);
    } else {
        text.add("%s", cond != nullptr ? cond : "(no message)");
    }
    fail(test, file, line, fatal, cond, text);
}

void qk_check_ptr(t_test *test, const char *file, int line, int fatal, const char *cond, int op,
                  const void *a, const void *b) {
    if (test == nullptr) return;
    if ((a == b) == (op == QK_OP_EQ)) return pass(test, file, line, cond);
    Text text;
    text.add("%s:%d: %s: ", base_name(file), line, cond);
    auto show = [&](const void *p) {
        if (p == nullptr)
            text.add("null");
        else
            text.add("%p", p);
    };
    if (op == QK_OP_EQ) {
        text.add("got ");
        show(a);
        text.add(", expected ");
        show(b);
    } else {
        text.add("both are ");
        show(a);
    }
    fail(test, file, line, fatal, cond, text);
}

void qk_check_float_ulp(t_test *test, const char *file, int line, int fatal, const char *cond,
                        float a, float b, long long ulps) {
    check_ulp(test, file, line, fatal, cond, a, b, ulps, "%.9Lg");
}

void qk_check_ldouble_ulp(t_test *test, const char *file, int line, int fatal, const char *cond,
                          long double a, long double b, long long ulps) {
    // Enough digits to tell neighbours apart, from the type's own precision.
    char spec[16];
    std::snprintf(spec, sizeof spec, "%%.%dLg", LDBL_DECIMAL_DIG);
    check_ulp(test, file, line, fatal, cond, a, b, ulps, spec);
}

void qk_check_int_array(t_test *test, const char *file, int line, int fatal, const char *cond,
                        int is_signed, const void *a, size_t a_size, const void *b, size_t b_size,
                        size_t n) {
    if (test == nullptr) return;
    Text text;
    text.add("%s:%d: %s: ", base_name(file), line, cond);
    if (a_size != b_size || (a_size != 1 && a_size != 2 && a_size != 4 && a_size != 8)) {
        text.add("elements of %zu and %zu bytes cannot be compared", a_size, b_size);
        return fail(test, file, line, fatal, cond, text);
    }
    if (n > 0 && (a == nullptr || b == nullptr)) {
        if (a == b) return pass(test, file, line, cond);
        text.add("got %s, expected %s", a == nullptr ? "null" : "an array",
                 b == nullptr ? "null" : "an array");
        return fail(test, file, line, fatal, cond, text);
    }
    for (size_t i = 0; i < n; ++i) {
        long long sa = 0, sb = 0;
        unsigned long long ua = 0, ub = 0;
        element(a, a_size, i, &sa, &ua);
        element(b, b_size, i, &sb, &ub);
        if (ua == ub) continue;
        text.add("differ at index %zu of %zu: got ", i, n);
        if (is_signed)
            text.add("%lld, expected %lld", sa, sb);
        else
            text.add("%llu, expected %llu", ua, ub);
        return fail(test, file, line, fatal, cond, text);
    }
    pass(test, file, line, cond);
}

} // extern "C"
