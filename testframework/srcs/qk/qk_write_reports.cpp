// SPDX-License-Identifier: MIT
// write_tap and write_junit: the run's results for other programs.
//
// TAP version 13 (what `prove` reads; TAP 14 consumers accept it): a plan,
// one "ok"/"not ok" line per test named "suite.test", and for a failure a
// YAML block with its type, its whole text, its place, its detail (a diff, a
// hex dump) and its duration.
// JUnit XML: <testsuites> with one <testsuite> per suite and one <testcase>
// per test (classname = suite), a <failure> with the type, the text and
// the place; times in seconds. A skipped test (QK_SKIP, or disabled) is
// "ok N - suite.test # SKIP reason" and a <skipped message="reason"/>. A run
// that a signal interrupted says so:
// "Bail out!" ends the TAP stream, and the JUnit file has an error case
// "interrupted" in a suite "(run)". Names and texts are escaped as in the
// report (control characters as \n or \xHH), then for the format.
#include "qk/qk_run.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kEscapedMax = 4 * qk::kDetailMax + 16; // the longest text: a detail

// Seconds with three decimals, whatever the locale.
void seconds(std::FILE *out, long long us) {
    // A negative value would give a negative remainder too, and so a minus sign after the decimal
    // point.
    if (us < 0) us = 0;
    // Integer arithmetic, because %f would take the decimal point from the locale. The rest is
    // cut, not rounded: 1234567 us gives 1 and 1234 % 1000 = 234, so 1.234.
    std::fprintf(out, "%lld.%03lld", us / 1000000, us / 1000 % 1000);
}

// Escaped as in the report, then each of `special` written as given by
// `replace`.
void put(std::FILE *out, const char *text, const char *special, const char *const *replace) {
    // Four characters for each byte leave room for a text of kTextMax bytes that turns wholly into
    // \xHH.
    char buf[kEscapedMax];
    qk::escape_name(text, buf, sizeof buf);
    for (const char *p = buf; *p != '\0'; ++p) {
        // The position in `special` picks the replacement, so the two must keep the same order and
        // length. strchr would also match the terminating null, but the loop ends before it gets
        // there.
        const char *hit = special != nullptr ? std::strchr(special, *p) : nullptr;
        if (hit != nullptr)
            std::fputs(replace[hit - special], out);
        else
            std::fputc(*p, out);
    }
}

void put_yaml(std::FILE *out, const char *text) {
    // The backslashes of the first escaping are doubled here: a newline becomes \n, then \\n in
    // the file, and a YAML reader gets back the two characters \n, not a line break.
    static const char *const kReplace[] = {"\\\"", "\\\\"};
    std::fputc('"', out);
    put(out, text, "\"\\", kReplace);
    std::fputc('"', out);
}

void put_tap_name(std::FILE *out, const char *text) {
    // An unescaped # in a name could be read as the start of a TAP directive such as SKIP.
    static const char *const kReplace[] = {"\\#", "\\\\"};
    put(out, text, "#\\", kReplace);
}

void put_xml(std::FILE *out, const char *text) {
    // In the order of the characters passed to put. The & inside a replacement is not escaped
    // again, since put looks at each source character once. Both quotes are covered, so the result
    // fits attributes as well as element text.
    static const char *const kReplace[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
    put(out, text, "&<>\"'", kReplace);
}

// Calls put_line(line, first) for each line of a detail, without its
// '\n' and cut to what a detail holds, NUL-ended for the writers above.
template <class PutLine> void each_line(const char *text, PutLine put_line) {
    for (const char *line = text; line != nullptr && *line != '\0';) {
        const char *end = std::strchr(line, '\n');
        size_t len = end != nullptr ? static_cast<size_t>(end - line) : std::strlen(line);
        char piece[qk::kDetailMax];
        size_t take = std::min(len, sizeof piece - 1);
        std::memcpy(piece, line, take);
        piece[take] = '\0';
        put_line(piece, line == text);
        line = end != nullptr ? end + 1 : line + len;
    }
}

// "interrupted by SIGTERM: ...", written into text.
const char *interrupted_text(int sig, char (&text)[128]) {
    char spare[24];
    // The array reference in the signature makes sizeof give 128, not the size of a pointer. The
    // name is copied into `text` here, while `spare` still exists; the caller owns the result.
    std::snprintf(text, sizeof text,
                  "interrupted by %s: the tests that had not finished are left out",
                  qk::signal_name(sig, spare));
    return text;
}

// A JSON string: quotes, backslashes and control characters escaped; bytes
// that are not UTF-8 become U+FFFD.
void put_json(std::FILE *out, const char *text) {
    std::fputc('"', out);
    // A null text is written as an empty string. The bytes are read as unsigned, as the range
    // tests below need values from 0x80 up to stay positive.
    const auto *p = reinterpret_cast<const unsigned char *>(text != nullptr ? text : "");
    while (*p != '\0') {
        unsigned char c = *p;
        if (c == '"' || c == '\\') {
            std::fprintf(out, "\\%c", c);
        } else if (c == '\n' || c == '\t' || c == '\r') {
            std::fprintf(out, "\\%c", c == '\n' ? 'n' : c == '\t' ? 't' : 'r');
        } else if (c < 0x20 || c == 0x7f) {
            std::fprintf(out, "\\u%04x", c);
        } else if (c < 0x80) {
            std::fputc(c, out);
        } else {
            // The sequence's length from its first byte, then its continuation bytes.
            size_t n = c >= 0xc2 && c <= 0xdf   ? 2
                       : c >= 0xe0 && c <= 0xef ? 3
                       : c >= 0xf0 && c <= 0xf4 ? 4
                                                : 0;
            // Stays equal to n while the sequence holds and drops to 0 at the first byte that is
            // not a continuation. The loop then stops, so a sequence cut off by the end of the
            // text is never read past its null. A byte that cannot start a sequence has n = 0 and
            // fails at once.
            size_t ok = n;
            for (size_t i = 1; i < n && ok == n; ++i)
                if ((p[i] & 0xc0) != 0x80) ok = 0;
            if (ok == 0) {
                // Only the first byte is given up; the next one is judged afresh. For e2 82 41, e2
                // fails because 41 is no continuation, 82 fails as a first byte, and 41 is written
                // as A: two replacements, no letter lost.
                std::fputs("\\ufffd", out);
                ++p;
                continue;
            }
            std::fwrite(p, 1, n, out);
            p += n;
            continue;
        }
        ++p;
    }
    std::fputc('"', out);
}

bool close_checked(std::FILE *out) {
    // Has to be read before fclose, which ends the stream's life.
    bool ok = std::ferror(out) == 0;
    // Buffered data may be written only now, so a full disk can show up here first. The file is
    // closed even after an earlier error.
    if (std::fclose(out) != 0) ok = false;
    // A failure must leave errno set; EIO stands in when no call gave a reason.
    if (!ok && errno == 0) errno = EIO;
    return ok;
}

} // namespace

namespace qk {

bool write_tap(t_qk *qk, const char *path, int stopped_by) {
    std::FILE *out = std::fopen(path, "w");
    if (out == nullptr) return false;
    errno = 0;
    std::fprintf(out, "TAP version 13\n1..%zu\n", qk_count_tests(qk));
    size_t number = 0;
    for (t_qk_lst_elem *s = qk->suites->elems; s != nullptr; s = s->next) {
        auto *suite = static_cast<t_suite *>(s->data);
        for (t_qk_lst_elem *t = suite->tests->elems; t != nullptr; t = t->next) {
            auto *test = static_cast<t_test *>(t->data);
            std::fprintf(out, "%sok %zu - ", test->is_fail != 0 ? "not " : "", ++number);
            put_tap_name(out, suite->name);
            std::fputc('.', out);
            put_tap_name(out, test->name);
            if (test->is_fail == 0 && test->skipped != 0) {
                std::fprintf(out, " # SKIP ");
                put_tap_name(out, test->msg != nullptr ? test->msg : "skipped");
            }
            std::fputc('\n', out);
            if (test->is_fail == 0) continue;
            std::fprintf(out, "  ---\n  type: %s\n  message: ", failure_kind(test).type);
            put_yaml(out, qk::failure_text(test));
            if (test->fail_file != nullptr) {
                std::fprintf(out, "\n  at:\n    file: ");
                put_yaml(out, test->fail_file);
                std::fprintf(out, "\n    line: %d", test->fail_line);
            }
            // The detail as one quoted string whose line breaks are YAML's
            // own "\n" (TAP's YAML subset has no block scalars); each line
            // escaped as the message is.
            if (test->fail_detail != nullptr) std::fprintf(out, "\n  detail: \"");
            each_line(test->fail_detail, [out](const char *piece, bool first) {
                static const char *const kReplace[] = {"\\\"", "\\\\"};
                if (!first) std::fputs("\\n", out);
                put(out, piece, "\"\\", kReplace);
            });
            if (test->fail_detail != nullptr) std::fputc('"', out);
            std::fprintf(out, "\n  duration_ms: %lld.%03lld\n  ...\n", test->duration_us / 1000,
                         test->duration_us % 1000);
        }
    }
    char text[128];
    if (stopped_by != 0) std::fprintf(out, "Bail out! %s\n", interrupted_text(stopped_by, text));
    return close_checked(out);
}

bool write_junit(t_qk *qk, const char *path, int stopped_by) {
    std::FILE *out = std::fopen(path, "w");
    if (out == nullptr) return false;
    errno = 0;
    long long total_us = 0;
    for (t_qk_lst_elem *s = qk->suites->elems; s != nullptr; s = s->next)
        for (t_qk_lst_elem *t = static_cast<t_suite *>(s->data)->tests->elems; t != nullptr;
             t = t->next)
            total_us += static_cast<t_test *>(t->data)->duration_us;
    std::fprintf(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"");
    put_xml(out, qk->name != nullptr ? qk->name : "");
    // An interrupted run counts one more case, an error: the interruption.
    std::fprintf(out, "\" tests=\"%zu\" failures=\"%zu\" errors=\"%d\" time=\"",
                 qk_count_tests(qk) + (stopped_by != 0 ? 1 : 0), qk_count_failed_tests(qk),
                 stopped_by != 0 ? 1 : 0);
    seconds(out, total_us);
    std::fprintf(out, "\">\n");
    for (t_qk_lst_elem *s = qk->suites->elems; s != nullptr; s = s->next) {
        auto *suite = static_cast<t_suite *>(s->data);
        long long suite_us = 0;
        for (t_qk_lst_elem *t = suite->tests->elems; t != nullptr; t = t->next)
            suite_us += static_cast<t_test *>(t->data)->duration_us;
        std::fprintf(out, "  <testsuite name=\"");
        put_xml(out, suite->name);
        std::fprintf(out, "\" tests=\"%zu\" failures=\"%zu\" errors=\"0\" skipped=\"%zu\" time=\"",
                     suite_count_tests(suite), suite_count_failed_tests(suite),
                     suite_count_skipped_tests(suite));
        seconds(out, suite_us);
        std::fprintf(out, "\">\n");
        for (t_qk_lst_elem *t = suite->tests->elems; t != nullptr; t = t->next) {
            auto *test = static_cast<t_test *>(t->data);
            std::fprintf(out, "    <testcase name=\"");
            put_xml(out, test->name);
            std::fprintf(out, "\" classname=\"");
            put_xml(out, suite->name);
            std::fprintf(out, "\" time=\"");
            seconds(out, test->duration_us);
            if (test->fail_file != nullptr) {
                std::fprintf(out, "\" file=\"");
                put_xml(out, test->fail_file);
                std::fprintf(out, "\" line=\"%d", test->fail_line);
            }
            if (test->is_fail == 0 && test->skipped != 0) {
                std::fprintf(out, "\">\n      <skipped message=\"");
                put_xml(out, test->msg != nullptr ? test->msg : "skipped");
                std::fprintf(out, "\"/>\n    </testcase>\n");
                continue;
            }
            if (test->is_fail == 0) {
                std::fprintf(out, "\"/>\n");
                continue;
            }
            std::fprintf(out, "\">\n      <failure type=\"%s\" message=\"",
                         failure_kind(test).type);
            put_xml(out, qk::failure_text(test));
            std::fprintf(out, "\">");
            put_xml(out, qk::failure_text(test));
            if (test->fail_file != nullptr) {
                std::fprintf(out, "\nat ");
                put_xml(out, test->fail_file);
                std::fprintf(out, ":%d", test->fail_line);
            }
            each_line(test->fail_detail, [out](const char *piece, bool) {
                std::fputc('\n', out);
                put_xml(out, piece);
            });
            std::fprintf(out, "</failure>\n    </testcase>\n");
        }
        std::fprintf(out, "  </testsuite>\n");
    }
    if (stopped_by != 0) {
        char spare[24];
        char text[128];
        std::fprintf(out,
                     "  <testsuite name=\"(run)\" tests=\"1\" failures=\"0\" errors=\"1\" "
                     "skipped=\"0\" time=\"0.000\">\n"
                     "    <testcase name=\"interrupted\" classname=\"(run)\" time=\"0.000\">\n"
                     "      <error type=\"%s\" message=\"",
                     signal_name(stopped_by, spare));
        put_xml(out, interrupted_text(stopped_by, text));
        std::fprintf(out, "\"/>\n    </testcase>\n  </testsuite>\n");
    }
    std::fprintf(out, "</testsuites>\n");
    return close_checked(out);
}

bool write_json(t_qk *qk, const char *path, int stopped_by) {
    std::FILE *out = std::fopen(path, "w");
    if (out == nullptr) return false;
    errno = 0;
    char spare[24];
    std::fprintf(out, "{\n  \"name\": ");
    put_json(out, qk->name);
    std::fprintf(out, ",\n  \"tests\": %zu,\n  \"failures\": %zu,\n  \"interrupted_by\": ",
                 qk_count_tests(qk), qk_count_failed_tests(qk));
    if (stopped_by != 0)
        put_json(out, signal_name(stopped_by, spare));
    else
        std::fputs("null", out);
    std::fprintf(out, ",\n  \"suites\": [");
    const char *suite_sep = "\n";
    for (t_qk_lst_elem *s = qk->suites->elems; s != nullptr; s = s->next) {
        auto *suite = static_cast<t_suite *>(s->data);
        std::fprintf(out, "%s    {\"name\": ", suite_sep);
        suite_sep = ",\n";
        put_json(out, suite->name);
        std::fprintf(out, ", \"tests\": [");
        const char *test_sep = "\n";
        for (t_qk_lst_elem *t = suite->tests->elems; t != nullptr; t = t->next) {
            auto *test = static_cast<t_test *>(t->data);
            std::fprintf(out, "%s      {\"name\": ", test_sep);
            test_sep = ",\n";
            put_json(out, test->name);
            std::fprintf(out, ", \"result\": \"%s\", \"duration_ms\": %lld.%03lld",
                         test->is_fail != 0 ? "failed" : "passed", test->duration_us / 1000,
                         test->duration_us % 1000);
            if (test->is_fail != 0) {
                std::fprintf(out, ", \"type\": ");
                put_json(out, failure_kind(test).type);
                std::fprintf(out, ", \"message\": ");
                put_json(out, failure_text(test));
                if (test->fail_file != nullptr) {
                    std::fprintf(out, ", \"file\": ");
                    put_json(out, test->fail_file);
                    std::fprintf(out, ", \"line\": %d", test->fail_line);
                }
                if (test->fail_detail != nullptr) {
                    std::fprintf(out, ", \"detail\": ");
                    put_json(out, test->fail_detail);
                }
                if (test->more_failures != nullptr) {
                    std::fprintf(out, ", \"more_failures\": ");
                    put_json(out, test->more_failures);
                }
            }
            if (test->output_dropped > 0)
                std::fprintf(out, ", \"output_dropped\": %llu", test->output_dropped);
            std::fprintf(out, "}");
        }
        std::fprintf(out, "%s]}", suite->tests->elems != nullptr ? "\n    " : "");
    }
    std::fprintf(out, "%s]\n}\n", qk->suites->elems != nullptr ? "\n  " : "");
    return close_checked(out);
}

} // namespace qk
