// SPDX-License-Identifier: MIT
// Internal to libqk: the report's colour sequences, the failure table shared
// by test_get_failure_type and test_print, signal names for runner texts, and
// the item functions of the suite and test lists.
#pragma once

#include "qk.h"
#include "test.h"

#include <array>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace qk {

// The report's colours are part of its format: qk_exec always writes them;
// qk_main leaves them out on request (--no-color, NO_COLOR).
struct Palette {
    const char *yellow;
    const char *bold_cyan;
    const char *bold_green;
    const char *bold_red;
    const char *reset;
};
inline constexpr Palette kColours{"\x1b[33m", "\x1b[36;1m", "\x1b[32;1m", "\x1b[31;1m", "\x1b[0m"};
inline constexpr Palette kPlain{"", "", "", "", ""};

struct FailureKind {
    int sig;          // 0: any other signal, or none
    const char *type; // test_get_failure_type's text
    char mark;        // test_print's letter
};

inline constexpr FailureKind kPassed{0, "OK !", '.'};
inline constexpr std::array<FailureKind, 4> kSignalFailures{{
    {SIGABRT, "ABRT", 'A'},
    {SIGSEGV, "SEGV", 'S'},
    {SIGBUS, "BUS!", 'B'},
    {SIGALRM, "TIME", 'T'},
}};
inline constexpr FailureKind kOtherFailure{0, "FAIL", 'F'};
// Neither passed nor failed: QK_SKIP, or a disabled test.
inline constexpr FailureKind kSkipped{0, "SKIP", 's'};

// "T" and "TIME" are the runner's time limit only: a test that raised
// SIGALRM itself failed like any other.
inline const FailureKind &failure_kind(const t_test *test) {
    if (test->is_fail == 0) return test->skipped != 0 ? kSkipped : kPassed;
    if (test->sig == SIGALRM && test->timed_out == 0) return kOtherFailure;
    for (const FailureKind &kind : kSignalFailures)
        if (kind.sig == test->sig) return kind;
    return kOtherFailure;
}

// The lists' item functions, one each: a suite's deleter, the failed-test
// predicate, and how a test takes its suite's fixture and user pointer (when
// it has none of its own).
inline void delete_suite(void *item) {
    suite_del(static_cast<t_suite *>(item));
}
inline void *failed_test(void *item) {
    return test_filter_failed(static_cast<t_test *>(item)) != 0 ? item : nullptr;
}
inline void inherit_fixture(const t_suite *suite, t_test *test) {
    if (test->setup == nullptr) test->setup = suite->setup;
    if (test->teardown == nullptr) test->teardown = suite->teardown;
    if (test->user == nullptr) test->user = suite->user;
}

// The text a failed test is reported with: its message, else its condition.
inline const char *failure_text(const t_test *test) {
    if (test->msg != nullptr) return test->msg;
    if (test->last_assert_cond != nullptr) return test->last_assert_cond;
    return "(no message)";
}

// "t.c:42: " for a failure with a place whose text does not start with it
// already (the value-showing checks write it into their text), else "": what
// the console report puts before failure_text. Written into `spare`.
inline const char *failure_place(const t_test *test, char (&spare)[64]) {
    spare[0] = '\0';
    if (test->fail_file == nullptr || test->fail_line <= 0) return spare;
    const char *slash = std::strrchr(test->fail_file, '/');
    const char *base = slash != nullptr ? slash + 1 : test->fail_file;
    int n = std::snprintf(spare, sizeof spare, "%s:%d: ", base, test->fail_line);
    if (n < 0 || static_cast<size_t>(n) >= sizeof spare) return spare[0] = '\0', spare;
    if (std::strncmp(failure_text(test), spare, static_cast<size_t>(n)) == 0) spare[0] = '\0';
    return spare;
}

// "SIGSEGV", or "signal 42" (written into spare) for one without a name here.
const char *signal_name(int sig, char (&spare)[24]);

// Writes `name` with its control characters escaped into out (at most
// cap - 1 characters, cut at a whole character, NUL-terminated); returns
// the length written.
size_t escape_name(const char *name, char *out, size_t cap);
// Prints `name` escaped, whole.
void print_name(std::FILE *file, const char *name);

// The report's parts, in a palette.
void print_header(t_qk *qk, const Palette &pal);
// With `stopped_by` (a signal), a line after the totals says that the run
// was interrupted; with `halted`, that it stopped at its first failure.
void print_footer(t_qk *qk, const Palette &pal, int stopped_by = 0, bool halted = false);
void print_result(t_qk *qk, const Palette &pal);
void print_mark(const t_test *test, const Palette &pal);
// ">>>> name.spec.c ----- [Ok !] ..F [FAIL] name -> reason", no line break;
// without `first_failure`, the line ends after the marks.
void print_suite_line(t_suite *suite, const Palette &pal, bool first_failure = true);
// One line per failed test, "    [FAIL] name -> whole first failure"; with
// `verbose` its place and every later failure follow, a line each. A test
// whose output passed the runner's limit gets a line that says how much was
// dropped, passed or not.
void print_failures(t_suite *suite, const Palette &pal, bool verbose);
// The captured output of each failed test that asked for it (QK_DEBUG_OUTPUT).
void print_kept_output(t_suite *suite);

} // namespace qk
