// The value-showing assertions behind QK_ASSERT_INT_EQ and its kin: each
// compares, and on a failure builds a text with the place and both values,
// "t.c:42: len == 3: got 4", short enough for the report's 80 characters
// when the values are; the whole text (up to 1 KiB) goes to --tap and
// --junit. Strings, memory blocks and captured output show a short view
// around the first difference.
//
// A passing check formats nothing. The texts of a failure are copied when it
// is recorded, so nothing here outlives the call.
#include "test/test_run.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>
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

struct Text {
    char buf[qk::kTextMax + 1];
    size_t len = 0;

    void add(const char *format, ...) __attribute__((format(printf, 2, 3))) {
        if (len >= sizeof buf - 1) return;
        va_list ap;
        va_start(ap, format);
        int n = std::vsnprintf(buf + len, sizeof buf - len, format, ap);
        va_end(ap);
        if (n > 0) len = std::min(len + static_cast<size_t>(n), sizeof buf - 1);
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

void fail(t_test *test, const char *file, int line, int fatal, const char *cond, const Text &text) {
    test_assert_prep(test, cond, text.buf, test->expected_signum);
    test_fail_at(test, file, line, fatal);
    // Non-fatal: the body goes on, and the text in this frame is gone.
    test->msg = nullptr;
}

void pass(t_test *test, const char *cond) {
    test_assert_prep(test, cond, nullptr, test->expected_signum);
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

// An integer comparison: `spec` prints one value of type T.
template <class T>
void check_number(t_test *test, const char *file, int line, int fatal, const char *cond, int op,
                  T a, T b, const char *b_text, const char *spec) {
    if (test == nullptr) return;
    if (holds(op, a, b)) return pass(test, cond);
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
    if (equal == (op == QK_OP_EQ)) return pass(test, cond);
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
    }
    fail(test, file, line, fatal, cond, text);
}

void qk_check_mem(t_test *test, const char *file, int line, int fatal, const char *cond, int op,
                  const void *a, const void *b, size_t n) {
    if (test == nullptr) return;
    const auto *x = static_cast<const unsigned char *>(a);
    const auto *y = static_cast<const unsigned char *>(b);
    bool equal = (x == nullptr || y == nullptr) ? x == y : std::memcmp(x, y, n) == 0;
    if (equal == (op == QK_OP_EQ)) return pass(test, cond);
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
    }
    fail(test, file, line, fatal, cond, text);
}

void qk_check_null(t_test *test, const char *file, int line, int fatal, const char *cond,
                   int want_null, const void *p) {
    if (test == nullptr) return;
    if ((p == nullptr) == (want_null != 0)) return pass(test, cond);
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
    if (diff <= tolerance) return pass(test, cond); // false for NaN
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
    if (apart <= static_cast<unsigned long long>(ulps)) return pass(test, cond);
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
        return pass(test, cond);
    }
    if (mode == QK_OUTPUT_CONTAINS) {
        text.add("not found in %zu bytes: ", got_n);
        text.window(got, got_n, got_n > kWindow ? got_n - kWindow : 0);
    } else {
        size_t shown = mode == QK_OUTPUT_PREFIX ? std::min(got_n, want_n) : got_n;
        describe_difference(&text, got, shown, expected, want_n);
    }
    if (cut) text.add(" (the output past the first %zu bytes is not kept)", got_n);
    std::free(got);
    fail(test, file, line, fatal, cond, text);
}

} // extern "C"
