// SPDX-License-Identifier: MIT
// qk_main: the command line around qk_exec's run.
//
//   --list            print "suite.test" for every test, run nothing
//   --list-details    the same, with a tab, the time limit in ms, a tab and
//                     "enabled" or "disabled" (what qk_discover_tests reads)
//   --filter GLOB     run only tests whose "suite.test" matches (fnmatch)
//   -j N, --jobs N    run N tests at a time; the report is the serial one
//   --timeout MS      time limit of tests without their own
//   --output-limit N  bytes of each test's output kept (K, M), the rest counted
//   --fail-fast       no test starts after one failed
//   --repeat N        N rounds, stopping after a failed one
//   --shuffle[=SEED]  suites and tests in an order drawn from SEED (printed)
//   --debug           every test in this process (QK_DEBUG_INPROCESS), serially
//   --skip-status N   exit with N when no test failed and every test was skipped
//                     (what qk_discover_tests gives CTest as SKIP_RETURN_CODE)
//   --json FILE       JSON with every test, its result, texts and place
//   --tap FILE        TAP (version 13) with every failure's text and place
//   --junit FILE      JUnit XML, as GitLab and Jenkins read it
//   --color=WHEN      auto (a terminal whose TERM is not dumb, and NO_COLOR
//                     unset or empty), always, never
//   --no-color        --color=never
//   -v, --verbose     every failure of every test, with its place, and each
//                     test's time
//   --durations N     after the report, the N slowest tests with their times
//   --help            this list
//
// The report is qk_exec's, except that each suite's line is followed by its
// failed tests, one a line with the whole text of the first failure.
// QK_TIMEOUT_MULTIPLIER (a positive number) scales every time limit;
// QK_TOTAL_SHARDS and QK_SHARD_INDEX (or GTEST_TOTAL_SHARDS and
// GTEST_SHARD_INDEX) keep one shard of the tests, and a file named by
// QK_SHARD_STATUS_FILE, GTEST_SHARD_STATUS_FILE or TEST_SHARD_STATUS_FILE is
// created to say that sharding is understood.
// Result: 0 all passed, 1 a test failed, 2 a usage error, 128 + N when
// signal N stopped the run, the --skip-status when every test was skipped.
#include "qk.h"
#include "qk/qk_run.hpp"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fnmatch.h>
#include <new>
#include <unistd.h>

namespace {

constexpr int kUsageError = 2;

constexpr const char *kUsage =
    "Usage: %s [options]\n"
    "  --list            print the tests (suite.test), run nothing\n"
    "  --list-details    the same, each with its time limit (ms) and enabled/disabled\n"
    "  --filter GLOB     run the tests whose suite.test matches GLOB\n"
    "  -j N, --jobs N    run N tests at a time (the report stays in order)\n"
    "  --timeout MS      time limit of tests that set none (default %d)\n"
    "  --output-limit N  bytes of each test's standard output kept (default 1M; K, M\n"
    "                    for KiB, MiB); past it the output is counted and dropped\n"
    "  --fail-fast       stop at the first failed test\n"
    "  --repeat N        run the tests N times (stops after a failed round)\n"
    "  --shuffle[=SEED]  run suites and tests in an order drawn from SEED (printed)\n"
    "  --debug           run each test in this process: no fork, no time limit\n"
    "  --skip-status N   exit with N (3 to 125) when every test was skipped\n"
    "  --json FILE       write a JSON report to FILE\n"
    "  --tap FILE        write a TAP report to FILE\n"
    "  --junit FILE      write a JUnit XML report to FILE\n"
    "  --color=WHEN      colour the report: auto (on a terminal, the default), always\n"
    "                    or never; NO_COLOR set and not empty means never\n"
    "  --no-color        --color=never\n"
    "  -v, --verbose     every failure of every test, with its place, and each\n"
    "                    test's time\n"
    "  --durations N     after the report, the N slowest tests and their times\n"
    "  --help            print this help\n"
    "QK_TIMEOUT_MULTIPLIER=X scales every time limit (slow machines).\n"
    "QK_TOTAL_SHARDS=N QK_SHARD_INDEX=I (or GTEST_...) run every Nth test from the Ith.\n"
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
    bool list_details = false;      // --list-details: a tab, the time limit in ms, enabled/disabled
    const char **filters = nullptr; // as given, each "GLOB" or "-GLOB"; room for argc
    int filter_count = 0;
    const char *tap = nullptr;
    const char *junit = nullptr;
    const char *json = nullptr;
    int repeat = 1;
    bool shuffle = false;
    unsigned long long seed = 0; // --shuffle's, or one drawn when none was given
    bool seed_given = false;
    bool debug = false;
    int skip_status = 0; // --skip-status: the exit status of a run whose tests all skipped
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

// A file option's value: the file, or kUsageError naming the option.
int file_value(const char *file, const char **to, const char *program, const char *what) {
    if ((*to = file) == nullptr) return usage_error(program, what, nullptr);
    return 0;
}

// How an option takes its value.
enum class Takes {
    kNothing,  // "--name" alone
    kValue,    // "--name=value" or "--name value"; a short "-x" also "-xvalue"
    kInline,   // "--name" alone, or "--name=value"
};

// One option of the command line: its spellings, how it takes its value,
// and what it does with it (0, -1 after --help, or kUsageError).
struct Option {
    const char *name;
    const char *alias; // another spelling, or null
    Takes takes;
    int (*apply)(Command *cmd, const char *value, const char *program);
};

constexpr Option kOptions[] = {
    {"--help", "-h", Takes::kNothing,
     [](Command *, const char *, const char *program) {
         std::printf(kUsage, program, QK_DEFAULT_TIMEOUT_MS);
         return -1;
     }},
    {"--verbose", "-v", Takes::kNothing,
     [](Command *cmd, const char *, const char *) { return cmd->settings.verbose = true, 0; }},
    {"--list", nullptr, Takes::kNothing,
     [](Command *cmd, const char *, const char *) { return cmd->list = true, 0; }},
    {"--list-details", nullptr, Takes::kNothing,
     [](Command *cmd, const char *, const char *) {
         cmd->list = cmd->list_details = true;
         return 0;
     }},
    {"--no-color", "--no-colour", Takes::kNothing,
     [](Command *cmd, const char *, const char *) { return cmd->color = Color::kNever, 0; }},
    {"--color", "--colour", Takes::kValue,
     [](Command *cmd, const char *when, const char *program) {
         if (when != nullptr && std::strcmp(when, "auto") == 0)
             cmd->color = Color::kAuto;
         else if (when != nullptr && std::strcmp(when, "always") == 0)
             cmd->color = Color::kAlways;
         else if (when != nullptr && std::strcmp(when, "never") == 0)
             cmd->color = Color::kNever;
         else
             return usage_error(program, "--color takes auto, always or never", when);
         return 0;
     }},
    {"--filter", nullptr, Takes::kValue,
     [](Command *cmd, const char *pattern, const char *program) {
         if (pattern == nullptr || *pattern == '\0' || std::strcmp(pattern, "-") == 0)
             return usage_error(program, "--filter needs a pattern", pattern);
         cmd->filters[cmd->filter_count++] = pattern;
         return 0;
     }},
    {"--tap", nullptr, Takes::kValue,
     [](Command *cmd, const char *file, const char *program) {
         return file_value(file, &cmd->tap, program, "--tap needs a file");
     }},
    {"--junit", nullptr, Takes::kValue,
     [](Command *cmd, const char *file, const char *program) {
         return file_value(file, &cmd->junit, program, "--junit needs a file");
     }},
    {"--json", nullptr, Takes::kValue,
     [](Command *cmd, const char *file, const char *program) {
         return file_value(file, &cmd->json, program, "--json needs a file");
     }},
    {"--jobs", "-j", Takes::kValue,
     [](Command *cmd, const char *n, const char *program) {
         if (!parse_int(n, 1, 1024, &cmd->settings.runner.jobs))
             return usage_error(program, "-j needs a number of jobs from 1 to 1024", n);
         return 0;
     }},
    {"--durations", nullptr, Takes::kValue,
     [](Command *cmd, const char *n, const char *program) {
         int count = 0;
         if (!parse_int(n, 1, INT_MAX, &count))
             return usage_error(program, "--durations needs a number of tests", n);
         cmd->settings.durations = static_cast<size_t>(count);
         return 0;
     }},
    {"--fail-fast", nullptr, Takes::kNothing,
     [](Command *cmd, const char *, const char *) {
         return cmd->settings.runner.fail_fast = true, 0;
     }},
    {"--debug", nullptr, Takes::kNothing,
     [](Command *cmd, const char *, const char *) { return cmd->debug = true, 0; }},
    {"--shuffle", nullptr, Takes::kInline,
     [](Command *cmd, const char *seed, const char *program) {
         cmd->shuffle = true;
         if (seed == nullptr) return 0;
         char *end = nullptr;
         errno = 0;
         cmd->seed = std::strtoull(seed, &end, 10);
         if (seed[0] < '0' || seed[0] > '9' || *end != '\0' || errno != 0)
             return usage_error(program, "--shuffle=SEED needs a number", seed);
         cmd->seed_given = true;
         return 0;
     }},
    {"--repeat", nullptr, Takes::kValue,
     [](Command *cmd, const char *n, const char *program) {
         if (!parse_int(n, 1, INT_MAX, &cmd->repeat))
             return usage_error(program, "--repeat needs a positive number", n);
         return 0;
     }},
    {"--output-limit", nullptr, Takes::kValue,
     [](Command *cmd, const char *bytes, const char *program) {
         if (!parse_size(bytes, &cmd->settings.runner.output_limit))
             return usage_error(program,
                                "--output-limit needs a number of bytes (K, M: KiB, MiB)", bytes);
         return 0;
     }},
    {"--skip-status", nullptr, Takes::kValue,
     [](Command *cmd, const char *n, const char *program) {
         if (!parse_int(n, 3, 125, &cmd->skip_status))
             return usage_error(program, "--skip-status needs an exit status from 3 to 125", n);
         return 0;
     }},
    {"--timeout", nullptr, Takes::kValue,
     [](Command *cmd, const char *ms, const char *program) {
         if (!parse_int(ms, 1, INT_MAX, &cmd->settings.runner.default_timeout_ms))
             return usage_error(program, "--timeout needs a number of milliseconds", ms);
         return 0;
     }},
};

// `arg` spelt as `name` takes: *value is what follows '=' (or, for a short
// option, its own letter), null when nothing does.
bool spelt(const char *arg, const char *name, Takes takes, const char **value) {
    *value = nullptr;
    if (name == nullptr) return false;
    size_t n = std::strlen(name);
    if (std::strncmp(arg, name, n) != 0) return false;
    if (arg[n] == '\0') return true;
    if (takes == Takes::kNothing) return false;
    if (takes == Takes::kValue && name[1] != '-') { // "-j4"
        *value = arg + n;
        return true;
    }
    if (arg[n] != '=') return false;
    *value = arg + n + 1;
    return true;
}

// 0 to run, -1 when --help was printed, or kUsageError.
int parse(int argc, char **argv, Command *cmd) {
    const char *program = argc > 0 && argv[0] != nullptr ? argv[0] : "qk";
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        const Option *option = nullptr;
        const char *value = nullptr;
        for (const Option &o : kOptions) {
            if (spelt(arg, o.name, o.takes, &value) || spelt(arg, o.alias, o.takes, &value)) {
                option = &o;
                break;
            }
        }
        if (option == nullptr) return usage_error(program, "unknown option", arg);
        if (option->takes == Takes::kValue && value == nullptr && i + 1 < argc) value = argv[++i];
        int result = option->apply(cmd, value, program);
        if (result != 0) return result;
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

// Deletes every test that keep(suite, test, place) refuses (place: the
// test's place in the run, counted from 0), then every suite left empty.
template <class Keep> void keep_tests(t_qk *qk, Keep keep) {
    size_t place = 0;
    t_qk_lst_elem *elem = qk->suites->elems;
    while (elem != nullptr) {
        t_qk_lst_elem *next = elem->next;
        auto *suite = static_cast<t_suite *>(elem->data);
        for (t_qk_lst_elem *t = suite->tests->elems; t != nullptr;) {
            t_qk_lst_elem *after = t->next;
            if (!keep(suite, static_cast<const t_test *>(t->data), place++))
                qk_lst_del_elem(suite->tests, t, test_del);
            t = after;
        }
        if (suite->tests->elems == nullptr) qk_lst_del_elem(qk->suites, elem, qk::delete_suite);
        elem = next;
    }
}

// Keeps only the tests the filters select (and only the suites that keep a
// test). kUsageError when a pattern without '-' selects nothing.
int select(t_qk *qk, const Command &cmd, const char *program) {
    if (cmd.filter_count == 0) return 0;
    auto *hit = static_cast<bool *>(std::calloc(static_cast<size_t>(cmd.filter_count), 1));
    if (hit == nullptr) return usage_error(program, "out of memory", nullptr);
    keep_tests(qk, [&](const t_suite *suite, const t_test *test, size_t) {
        return selected(cmd, suite, test, hit);
    });
    int result = 0;
    for (int i = 0; i < cmd.filter_count && result == 0; ++i)
        if (cmd.filters[i][0] != '-' && !hit[i])
            result = usage_error(program, "no test matches --filter", cmd.filters[i]);
    if (result == 0 && qk->suites->elems == nullptr)
        result = usage_error(program, "the filters leave no test to run", nullptr);
    std::free(hit);
    return result;
}

// With details (for qk_discover_tests), each name is followed by a tab, the
// test's time limit in milliseconds as the run would apply it, a tab and
// "enabled" or "disabled".
void list(t_qk *qk, const Command &cmd) {
    qk::Runner *limits = nullptr; // only for timeout_for: made when details are asked for
    alignas(qk::Runner) unsigned char room[sizeof(qk::Runner)];
    if (cmd.list_details) limits = new (room) qk::Runner(cmd.settings.runner);
    for (t_qk_lst_elem *s = qk->suites->elems; s != nullptr; s = s->next) {
        auto *suite = static_cast<t_suite *>(s->data);
        for (t_qk_lst_elem *t = suite->tests->elems; t != nullptr; t = t->next) {
            auto *test = static_cast<t_test *>(t->data);
            qk::print_name(stdout, suite->name);
            std::putchar('.');
            qk::print_name(stdout, test->name);
            if (limits != nullptr)
                std::printf("\t%d\t%s", limits->timeout_for(test),
                            test->disabled != 0 ? "disabled" : "enabled");
            std::putchar('\n');
        }
    }
    if (limits != nullptr) limits->~Runner();
}

// A 64-bit generator (splitmix64): the same seed, the same order.
unsigned long long next_random(unsigned long long *state) {
    unsigned long long z = (*state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Fisher-Yates over the items of a list (the elements stay in place).
void shuffle_list(t_qk_lst *lst, unsigned long long *state) {
    size_t n = qk_lst_len(lst);
    if (n < 2) return;
    auto **elems = static_cast<t_qk_lst_elem **>(std::malloc(n * sizeof(t_qk_lst_elem *)));
    if (elems == nullptr) return;
    size_t i = 0;
    for (t_qk_lst_elem *e = lst->elems; e != nullptr; e = e->next)
        elems[i++] = e;
    for (i = n - 1; i > 0; --i) {
        size_t j = static_cast<size_t>(next_random(state) % (i + 1));
        void *data = elems[i]->data;
        elems[i]->data = elems[j]->data;
        elems[j]->data = data;
    }
    std::free(elems);
}

// The suites' order and each suite's tests' order, drawn from `state`.
void shuffle(t_qk *qk, unsigned long long *state) {
    shuffle_list(qk->suites, state);
    for (t_qk_lst_elem *s = qk->suites->elems; s != nullptr; s = s->next)
        shuffle_list(static_cast<t_suite *>(s->data)->tests, state);
}

// QK_NAME, else GTEST_NAME: -1 when neither is set.
const char *shard_variable(const char *qk_name, const char *gtest_name) {
    const char *value = std::getenv(qk_name);
    return value != nullptr ? value : std::getenv(gtest_name);
}

// Sharding from the environment, as CI runners and test drivers set it:
// shard I of N keeps the tests whose place in the run (counted from 0) is I
// modulo N. The status file, when asked for, says that sharding is known.
int shard(t_qk *qk, const char *program) {
    const char *total_text = shard_variable("QK_TOTAL_SHARDS", "GTEST_TOTAL_SHARDS");
    const char *index_text = shard_variable("QK_SHARD_INDEX", "GTEST_SHARD_INDEX");
    const char *status = shard_variable("QK_SHARD_STATUS_FILE", "GTEST_SHARD_STATUS_FILE");
    if (status == nullptr) status = std::getenv("TEST_SHARD_STATUS_FILE");
    if (status != nullptr && *status != '\0') {
        if (std::FILE *f = std::fopen(status, "a")) std::fclose(f);
    }
    if (total_text == nullptr && index_text == nullptr) return 0;
    int total = 0;
    int index = 0;
    // The message shows the value at fault: the total when it is no
    // positive number, else the index.
    if (!parse_int(total_text, 1, INT_MAX, &total))
        return usage_error(program, "sharding needs 0 <= QK_SHARD_INDEX < QK_TOTAL_SHARDS",
                           total_text != nullptr ? total_text : "QK_TOTAL_SHARDS unset");
    if (!parse_int(index_text, 0, INT_MAX, &index) || index >= total)
        return usage_error(program, "sharding needs 0 <= QK_SHARD_INDEX < QK_TOTAL_SHARDS",
                           index_text != nullptr ? index_text : "QK_SHARD_INDEX unset");
    keep_tests(qk, [&](const t_suite *, const t_test *, size_t place) {
        return place % static_cast<size_t>(total) == static_cast<size_t>(index);
    });
    return 0;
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
    if (ready == 0) ready = shard(qk, program);
    if (ready != 0) return ready;
    unsigned long long state = cmd.seed;
    if (cmd.shuffle) {
        if (!cmd.seed_given) { // from the clock and the process: a new order each run
            timespec ts{};
            clock_gettime(CLOCK_REALTIME, &ts);
            cmd.seed = static_cast<unsigned long long>(ts.tv_sec) * 1000000007ULL +
                       static_cast<unsigned long long>(ts.tv_nsec) +
                       (static_cast<unsigned long long>(getpid()) << 32);
            state = cmd.seed;
        }
        shuffle(qk, &state);
    }
    if (cmd.list) {
        if (cmd.shuffle) // on standard error: the list stays a list
            std::fprintf(stderr, "%s: shuffled with seed %llu\n", program, cmd.seed);
        list(qk, cmd);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (cmd.debug) { // for a debugger: every test in this process, one at a time
        for (t_qk_lst_elem *s = qk->suites->elems; s != nullptr; s = s->next)
            for (t_qk_lst_elem *t = static_cast<t_suite *>(s->data)->tests->elems; t != nullptr;
                 t = t->next)
                static_cast<t_test *>(t->data)->debug = QK_DEBUG_INPROCESS;
        cmd.settings.runner.jobs = 1;
    }
    cmd.settings.runner.forward_signals = true;
    cmd.settings.each_failure = true;
    int result = 0;
    if (cmd.shuffle)
        std::printf(">>>> Shuffled with seed %llu (--shuffle=%llu runs this order again)\n",
                    cmd.seed, cmd.seed);
    for (int round = 1; round <= cmd.repeat; ++round) {
        if (cmd.repeat > 1) std::printf("\n>>>> Round %d of %d\n", round, cmd.repeat);
        if (round > 1 && cmd.shuffle) shuffle(qk, &state); // each round its own order
        result = qk::run_report(qk, cmd.settings);
        if (result != 0) break;
    }
    int stopped_by = result >= 128 ? result - 128 : 0;
    if (cmd.json != nullptr && !qk::write_json(qk, cmd.json, stopped_by)) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", program, cmd.json, std::strerror(errno));
        if (result < 2) result = 1;
    }
    if (cmd.tap != nullptr && !qk::write_tap(qk, cmd.tap, stopped_by)) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", program, cmd.tap, std::strerror(errno));
        if (result < 2) result = 1;
    }
    if (cmd.junit != nullptr && !qk::write_junit(qk, cmd.junit, stopped_by)) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", program, cmd.junit, std::strerror(errno));
        if (result < 2) result = 1;
    }
    // Told apart by the status alone: a skip cannot be mistaken for what a
    // test printed, nor a failure for a skip.
    if (result == 0 && cmd.skip_status != 0 && qk_count_skipped_tests(qk) > 0 &&
        qk_count_skipped_tests(qk) == qk_count_tests(qk))
        result = cmd.skip_status;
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
