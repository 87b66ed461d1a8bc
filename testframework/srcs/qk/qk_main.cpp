// qk_main: the command line around qk_exec's run.
//
//   --list            print "suite.test" for every test, run nothing
//   --filter GLOB     run only tests whose "suite.test" matches (fnmatch)
//   -j N, --jobs N    run N tests at a time; the report is the serial one
//   --timeout MS      time limit of tests without their own
//   --output-limit N  bytes of each test's output kept (K, M), the rest counted
//   --tap FILE        TAP (version 13) with every failure's text and place
//   --junit FILE      JUnit XML, as GitLab and Jenkins read it
//   --color=WHEN      auto (a terminal whose TERM is not dumb, and NO_COLOR
//                     unset or empty), always, never
//   --no-color        --color=never
//   -v, --verbose     every failure of every test, with its place
//   --help            this list
//
// The report is qk_exec's, except that each suite's line is followed by its
// failed tests, one a line with the whole text of the first failure.
// QK_TIMEOUT_MULTIPLIER (a positive number) scales every time limit.
// Result: 0 all passed, 1 a test failed, 2 a usage error, 128 + N when
// signal N stopped the run.
#include "qk.h"
#include "qk/qk_run.hpp"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fnmatch.h>
#include <unistd.h>

namespace {

constexpr int kUsageError = 2;

constexpr const char *kUsage =
    "Usage: %s [options]\n"
    "  --list            print the tests (suite.test), run nothing\n"
    "  --filter GLOB     run the tests whose suite.test matches GLOB\n"
    "  -j N, --jobs N    run N tests at a time (the report stays in order)\n"
    "  --timeout MS      time limit of tests that set none (default %d)\n"
    "  --output-limit N  bytes of each test's standard output kept (default 1M; K, M\n"
    "                    for KiB, MiB); past it the output is counted and dropped\n"
    "  --tap FILE        write a TAP report to FILE\n"
    "  --junit FILE      write a JUnit XML report to FILE\n"
    "  --color=WHEN      colour the report: auto (on a terminal, the default), always\n"
    "                    or never; NO_COLOR set and not empty means never\n"
    "  --no-color        --color=never\n"
    "  -v, --verbose     every failure of every test, with its place\n"
    "  --help            print this help\n"
    "QK_TIMEOUT_MULTIPLIER=X scales every time limit (slow machines).\n"
    "Exit status: 0 all passed, 1 a test failed, 2 usage error, 128+N stopped by signal N.\n";

enum class Color { kAuto, kAlways, kNever };

// Colour on a terminal that can show it, unless NO_COLOR (set and not empty)
// says otherwise; an explicit --color=always wins over NO_COLOR.
bool colours_wanted(Color color) {
    if (color != Color::kAuto) return color == Color::kAlways;
    const char *no_color = std::getenv("NO_COLOR");
    if (no_color != nullptr && *no_color != '\0') return false;
    const char *term = std::getenv("TERM");
    if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return false;
    return isatty(STDOUT_FILENO) == 1;
}

struct Command {
    Color color = Color::kAuto;
    qk::Settings settings;
    bool list = false;
    const char **filters = nullptr; // as given, each "GLOB" or "-GLOB"; room for argc
    int filter_count = 0;
    const char *tap = nullptr;
    const char *junit = nullptr;
};

bool parse_int(const char *text, long min, long max, int *out) {
    if (text == nullptr || *text == '\0') return false;
    errno = 0;
    char *end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < min || value > max) return false;
    *out = static_cast<int>(value);
    return true;
}

// A positive number of bytes, with K or M for KiB or MiB.
bool parse_size(const char *text, size_t *out) {
    if (text == nullptr || *text < '0' || *text > '9') return false;
    errno = 0;
    char *end = nullptr;
    unsigned long long value = std::strtoull(text, &end, 10);
    unsigned long long unit = *end == 'K' ? 1024 : *end == 'M' ? 1024 * 1024 : 1;
    if (unit != 1) ++end;
    if (errno != 0 || *end != '\0' || value == 0 || value > SIZE_MAX / unit) return false;
    *out = static_cast<size_t>(value * unit);
    return true;
}

int usage_error(const char *program, const char *what, const char *arg) {
    std::fprintf(stderr, "%s: %s%s%s\nTry '%s --help'.\n", program, what,
                 arg != nullptr ? ": " : "", arg != nullptr ? arg : "", program);
    return kUsageError;
}

// `arg` is option `name`, as "--name" (the value then follows) or as
// "--name=value" (*inline_value points at it).
bool is_option(const char *arg, const char *name, const char **inline_value) {
    size_t n = std::strlen(name);
    if (std::strncmp(arg, name, n) != 0) return false;
    if (arg[n] == '\0') {
        *inline_value = nullptr;
        return true;
    }
    if (arg[n] != '=') return false;
    *inline_value = arg + n + 1;
    return true;
}

// 0 to run, -1 when --help was printed, or kUsageError.
int parse(int argc, char **argv, Command *cmd) {
    const char *program = argc > 0 && argv[0] != nullptr ? argv[0] : "qk";
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        const char *given = nullptr; // the value after '='
        // The option's value: after '=', else the next argument.
        auto value = [&]() -> const char * {
            if (given != nullptr) return given;
            if (i + 1 >= argc) return nullptr;
            return argv[++i];
        };
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::printf(kUsage, program, QK_DEFAULT_TIMEOUT_MS);
            return -1;
        } else if (std::strcmp(arg, "-v") == 0 || std::strcmp(arg, "--verbose") == 0) {
            cmd->settings.verbose = true;
        } else if (std::strcmp(arg, "--list") == 0) {
            cmd->list = true;
        } else if (std::strcmp(arg, "--no-color") == 0 || std::strcmp(arg, "--no-colour") == 0) {
            cmd->color = Color::kNever;
        } else if (is_option(arg, "--color", &given) || is_option(arg, "--colour", &given)) {
            const char *when = value();
            if (when != nullptr && std::strcmp(when, "auto") == 0)
                cmd->color = Color::kAuto;
            else if (when != nullptr && std::strcmp(when, "always") == 0)
                cmd->color = Color::kAlways;
            else if (when != nullptr && std::strcmp(when, "never") == 0)
                cmd->color = Color::kNever;
            else
                return usage_error(program, "--color takes auto, always or never", when);
        } else if (is_option(arg, "--filter", &given)) {
            const char *pattern = value();
            if (pattern == nullptr || *pattern == '\0' || std::strcmp(pattern, "-") == 0)
                return usage_error(program, "--filter needs a pattern", pattern);
            cmd->filters[cmd->filter_count++] = pattern;
        } else if (is_option(arg, "--tap", &given)) {
            if ((cmd->tap = value()) == nullptr)
                return usage_error(program, "--tap needs a file", nullptr);
        } else if (is_option(arg, "--junit", &given)) {
            if ((cmd->junit = value()) == nullptr)
                return usage_error(program, "--junit needs a file", nullptr);
        } else if (is_option(arg, "--jobs", &given) || std::strncmp(arg, "-j", 2) == 0) {
            const char *n = arg[1] == 'j' && arg[2] != '\0' ? arg + 2 : value();
            if (!parse_int(n, 1, 1024, &cmd->settings.runner.jobs))
                return usage_error(program, "-j needs a number of jobs from 1 to 1024", n);
        } else if (is_option(arg, "--output-limit", &given)) {
            const char *bytes = value();
            if (!parse_size(bytes, &cmd->settings.runner.output_limit))
                return usage_error(
                    program, "--output-limit needs a number of bytes (K, M: KiB, MiB)", bytes);
        } else if (is_option(arg, "--timeout", &given)) {
            const char *ms = value();
            if (!parse_int(ms, 1, INT_MAX, &cmd->settings.runner.default_timeout_ms))
                return usage_error(program, "--timeout needs a number of milliseconds", ms);
        } else {
            return usage_error(program, "unknown option", arg);
        }
    }
    cmd->settings.palette = colours_wanted(cmd->color) ? &qk::kColours : &qk::kPlain;
    const char *multiplier = std::getenv("QK_TIMEOUT_MULTIPLIER");
    if (multiplier != nullptr && *multiplier != '\0') {
        char *end = nullptr;
        double x = std::strtod(multiplier, &end);
        if (*end != '\0' || !(x > 0) || x > 1e6)
            return usage_error(program, "QK_TIMEOUT_MULTIPLIER must be a positive number",
                               multiplier);
        cmd->settings.runner.timeout_multiplier = x;
    }
    return 0;
}

// A test's names as --filter reads them: "suite.test" as registered, and as
// --list prints it (control characters escaped).
struct FullName {
    char *raw = nullptr;
    char *listed = nullptr;

    FullName(const t_suite *suite, const t_test *test) {
        size_t a = std::strlen(suite->name);
        size_t b = std::strlen(test->name);
        raw = static_cast<char *>(std::malloc(a + b + 2));
        listed = static_cast<char *>(std::malloc(4 * (a + b) + 2)); // escaping: 4 bytes a byte
        if (raw == nullptr || listed == nullptr) return;
        std::memcpy(raw, suite->name, a);
        raw[a] = '.';
        std::memcpy(raw + a + 1, test->name, b + 1);
        size_t n = qk::escape_name(suite->name, listed, 4 * a + 1);
        listed[n++] = '.';
        qk::escape_name(test->name, listed + n, 4 * b + 1);
    }
    ~FullName() {
        std::free(raw);
        std::free(listed);
    }
    FullName(const FullName &) = delete;
    FullName &operator=(const FullName &) = delete;

    // The name itself (as listed or as registered) selects its test even
    // when it holds glob characters ("row[0]"); otherwise a glob.
    bool matches(const char *pattern) const {
        if (raw == nullptr || listed == nullptr) return false;
        return std::strcmp(pattern, listed) == 0 || std::strcmp(pattern, raw) == 0 ||
               fnmatch(pattern, raw, 0) == 0 || fnmatch(pattern, listed, 0) == 0;
    }
};

void delete_suite(void *item) {
    suite_del(static_cast<t_suite *>(item));
}

// Whether the filters keep the test: it matches a pattern without '-' (or
// there is none) and none with '-'. Each pattern without '-' that matches
// marks its entry of `hit`.
bool selected(const Command &cmd, const t_suite *suite, const t_test *test, bool *hit) {
    if (cmd.filter_count == 0) return true;
    FullName name(suite, test);
    bool any_positive = false;
    bool included = false;
    bool excluded = false;
    for (int i = 0; i < cmd.filter_count; ++i) {
        const char *pattern = cmd.filters[i];
        bool negative = pattern[0] == '-';
        any_positive = any_positive || !negative;
        if (!name.matches(negative ? pattern + 1 : pattern)) continue;
        if (negative)
            excluded = true;
        else
            included = hit[i] = true;
    }
    return (included || !any_positive) && !excluded;
}

// Registers every suite; 0, or kUsageError when a registration failed (the
// suite said why on standard error).
int register_all(t_qk *qk, const char *program) {
    int errors = 0;
    for (t_qk_lst_elem *elem = qk->suites->elems; elem != nullptr; elem = elem->next) {
        auto *suite = static_cast<t_suite *>(elem->data);
        suite_register_tests(suite);
        errors += suite->registration_errors;
    }
    if (errors == 0) return 0;
    std::fprintf(stderr, "%s: %d test%s could not be registered: nothing was run\n", program,
                 errors, errors == 1 ? "" : "s");
    return kUsageError;
}

// Keeps only the tests the filters select (and only the suites that keep a
// test). kUsageError when a pattern without '-' selects nothing.
int select(t_qk *qk, const Command &cmd, const char *program) {
    if (cmd.filter_count == 0) return 0;
    auto *hit = static_cast<bool *>(std::calloc(static_cast<size_t>(cmd.filter_count), 1));
    if (hit == nullptr) return usage_error(program, "out of memory", nullptr);
    t_qk_lst_elem *elem = qk->suites->elems;
    while (elem != nullptr) {
        t_qk_lst_elem *next = elem->next;
        auto *suite = static_cast<t_suite *>(elem->data);
        t_qk_lst_elem *t = suite->tests->elems;
        while (t != nullptr) {
            t_qk_lst_elem *after = t->next;
            if (!selected(cmd, suite, static_cast<t_test *>(t->data), hit))
                qk_lst_del_elem(suite->tests, t, test_del);
            t = after;
        }
        if (suite->tests->elems == nullptr) qk_lst_del_elem(qk->suites, elem, delete_suite);
        elem = next;
    }
    int result = 0;
    for (int i = 0; i < cmd.filter_count && result == 0; ++i)
        if (cmd.filters[i][0] != '-' && !hit[i])
            result = usage_error(program, "no test matches --filter", cmd.filters[i]);
    if (result == 0 && qk->suites->elems == nullptr)
        result = usage_error(program, "the filters leave no test to run", nullptr);
    std::free(hit);
    return result;
}

void list(t_qk *qk) {
    for (t_qk_lst_elem *s = qk->suites->elems; s != nullptr; s = s->next) {
        auto *suite = static_cast<t_suite *>(s->data);
        for (t_qk_lst_elem *t = suite->tests->elems; t != nullptr; t = t->next) {
            qk::print_name(stdout, suite->name);
            std::putchar('.');
            qk::print_name(stdout, static_cast<t_test *>(t->data)->name);
            std::putchar('\n');
        }
    }
}

// Parses, registers, selects, then lists or runs; the exit status.
int run_command(t_qk *qk, int argc, char **argv, Command *command, const char *program) {
    Command &cmd = *command;
    int parsed = parse(argc, argv, &cmd);
    if (parsed == -1) return 0;
    if (parsed != 0) return parsed;
    int ready = register_all(qk, program);
    if (ready == 0) cmd.settings.unregistered = qk::warn_unregistered(qk, program, stderr);
    if (ready == 0) ready = select(qk, cmd, program);
    if (ready != 0) return ready;
    if (cmd.list) {
        list(qk);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    cmd.settings.runner.forward_signals = true;
    cmd.settings.each_failure = true;
    int result = qk::run_report(qk, cmd.settings);
    int stopped_by = result >= 128 ? result - 128 : 0;
    if (cmd.tap != nullptr && !qk::write_tap(qk, cmd.tap, stopped_by)) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", program, cmd.tap, std::strerror(errno));
        if (result < 2) result = 1;
    }
    if (cmd.junit != nullptr && !qk::write_junit(qk, cmd.junit, stopped_by)) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", program, cmd.junit, std::strerror(errno));
        if (result < 2) result = 1;
    }
    return result;
}

} // namespace

extern "C" int qk_main(t_qk *qk, int argc, char **argv) {
    if (qk == nullptr) return 1;
    Command cmd;
    const char *program = argc > 0 && argv[0] != nullptr ? argv[0] : "qk";
    cmd.filters = static_cast<const char **>(std::malloc((argc > 0 ? argc : 1) * sizeof(char *)));
    if (cmd.filters == nullptr) return usage_error(program, "out of memory", nullptr);
    int result = run_command(qk, argc, argv, &cmd, program);
    std::free(cmd.filters);
    return result;
}
