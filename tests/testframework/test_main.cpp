// SPDX-License-Identifier: MIT
// qk_main: the options, the exit status, parallel runs whose report is the
// serial one byte for byte, and the TAP and JUnit files, checked word for
// word and by their consumers (prove, xmllint against testframework's schema).
#include "child_output.hpp"
#include "missing_tool.hpp"
#include "qk.h"
#include "under_asan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <regex>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using zqtest::Outcome;
using zqtest::read_all;
using zqtest::read_file;

// Builds a root record with `build` and runs qk_main with `args` in a child
// process with standard output and error captured; `env` entries are set
// there first ("NAME=value", or "NAME" to unset).
Outcome run_main(void (*build)(t_qk *), const std::vector<const char *> &args,
                 const std::vector<const char *> &env = {}) {
    // The lambda runs in the child, so whatever build and the tests change in globals there does
    // not reach the gtest process. That lets a builder below set g_main_pid for its own run. A
    // builder has to be a plain function or a lambda without captures, as build is a function
    // pointer.
    return zqtest::run_captured(args, env, [build](int argc, char **argv) {
        // The plain function: each test builds a root from a few of this
        // program's QK_TEST functions on purpose, so the check for unused
        // ones (test_cases.cpp) stays out of these reports.
        t_qk *qk = (qk_create)("main");
        build(qk);
        int result = qk_main(qk, argc, argv);
        // Writes out what stdio still holds, so the captured report is complete whichever way the
        // child then ends.
        std::fflush(nullptr);
        qk_del(qk);
        return result;
    });
}

// Removes the colour sequences, ESC [ digits and semicolons m: "\x1b[33m>>>> \x1b[0mmath" becomes
// ">>>> math". Other escape sequences stay in the text, so a stray one would still show up as a
// difference from the plain report.
std::string strip_colour(const std::string &s) {
    return std::regex_replace(s, std::regex("\x1b\\[[0-9;]*m"), "");
}

// ---- Suites -------------------------------------------------------------------

QK_TEST(adds) {
    QK_ASSERT_INT_EQ(1 + 1, 2);
}
// The source line of the assertion in compares, three below this one. The expected terminal, JSON,
// TAP and JUnit texts are built from it, so anything inserted between here and that assertion
// makes them fail until the offset is changed too.
constexpr int kComparesLine = __LINE__ + 3;
QK_TEST(compares) {
    int len = 4;
    QK_ASSERT_INT_EQ(len, 3);
}
QK_TEST(segv) {
    raise(SIGSEGV);
}
QK_TEST(sleeps_100) {
    usleep(100 * 1000);
}
QK_TEST(sleeps_200) {
    usleep(200 * 1000);
}
QK_TEST(sleeps_20) {
    usleep(20 * 1000);
}

void math(t_suite *s) {
    QK_REGISTER(s, adds);
    QK_REGISTER(s, compares);
}
void crash(t_suite *s) {
    QK_REGISTER(s, segv);
}
// The name holds characters with a meaning of their own in the report formats: '#' in TAP, '<',
// '&' and '>' in XML, and a newline that would break a line-based list.
void odd(t_suite *s) {
    suite_register(s, "hash # and\nnewline <&>", adds);
}
// Four tests in three suites: adds passes, compares fails, segv crashes and the oddly named one
// passes. The golden JSON, TAP and JUnit texts rest on this order and on the totals of four tests
// and two failures.
void mixed(t_qk *qk) {
    QK_ADD_SUITE(qk, math);
    QK_ADD_SUITE(qk, crash);
    QK_ADD_SUITE(qk, odd);
}
// The suite keeps the name math, but its registration function is swapped for one that registers
// adds alone. This works because that function is called later than QK_ADD_SUITE, so the
// replacement is the one that runs.
void passing(t_qk *qk) {
    QK_ADD_SUITE(qk, math)->fn = [](t_suite *s) { QK_REGISTER(s, adds); };
}

// With several jobs the tests after sleeps_200 can finish before it, so a report written in order
// of completion would differ from the serial one.
void slow_first(t_suite *s) {
    QK_REGISTER(s, sleeps_200);
    QK_REGISTER(s, compares);
    QK_REGISTER(s, sleeps_20);
}
void fast_later(t_suite *s) {
    QK_REGISTER(s, adds);
    QK_REGISTER(s, sleeps_100);
    QK_REGISTER(s, segv);
}
void empty(t_suite *) {}
// Repeats two suite names and includes suites without tests, so the parallel report has to place
// its lines by position and not by name.
void staggered(t_qk *qk) {
    QK_ADD_SUITE(qk, empty);
    QK_ADD_SUITE(qk, slow_first);
    QK_ADD_SUITE(qk, fast_later);
    QK_ADD_SUITE(qk, empty);
    QK_ADD_SUITE(qk, fast_later);
    for (t_qk_lst_elem *e = qk->suites->elems; e != nullptr; e = e->next) {
        auto *suite = static_cast<t_suite *>(e->data);
        // Adding a suite does not fill its test list; its registration function does. Calling it
        // here creates the records, so that their debug mode can be set before qk_main runs them.
        suite_register_tests(suite);
        for (t_qk_lst_elem *t = suite->tests->elems; t != nullptr; t = t->next)
            static_cast<t_test *>(t->data)->debug = QK_DEBUG_OUTPUT;
    }
}

// ---- Cases ----------------------------------------------------------------------

TEST(Main, ParallelReportIsTheSerialOneByteForByte) {
    // The serial report is the reference for the runs below. Its status is 1 because compares and
    // segv fail, and the parallel runs must agree on that as well as on the text.
    Outcome serial = run_main(staggered, {});
    for (const char *jobs : {"2", "4", "8"}) {
        Outcome parallel = run_main(staggered, {"-j", jobs});
        EXPECT_EQ(parallel.out, serial.out) << "-j " << jobs;
        EXPECT_EQ(parallel.status, 1);
    }
    EXPECT_EQ(run_main(staggered, {"-j8"}).out, serial.out);
    EXPECT_EQ(serial.status, 1);
}

TEST(Main, DefaultRunPrintsTheReportAndNothingOnStandardError) {
    // The captured output is no terminal, so colour has to be forced for the escape sequences
    // checked below to be there.
    Outcome o = run_main(mixed, {"--color=always"});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.out.find("\x1b[33m>>>> \x1b[0mmath.spec.c"), std::string::npos) << o.out;
#ifdef ZQ_TESTS_EMULATED
    // qemu-user reports each crashed test process on standard error itself.
    std::string own;
    // Copies the lines that do not begin with "qemu: ". The variable end is one past the newline,
    // or the end of the text when the last line has none, so at moves forward in each round and
    // the loop ends.
    for (size_t at = 0; at < o.err.size();) {
        size_t end = o.err.find('\n', at);
        end = end == std::string::npos ? o.err.size() : end + 1;
        if (o.err.compare(at, 6, "qemu: ") != 0) own += o.err.substr(at, end - at);
        at = end;
    }
    o.err = own;
#endif
#ifdef ZQ_UNDER_ASAN
    // The crashing test's sanitizer report, and nothing else.
    const std::string last = "==ABORTING\n";
    // Cuts one block, from the DEADLYSIGNAL text through the ABORTING line, and leaves the rest
    // for the check that standard error is empty. One block is enough because mixed holds a single
    // crashing test.
    size_t from = o.err.find("AddressSanitizer:DEADLYSIGNAL\n");
    size_t to = o.err.find(last);
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << o.err;
    o.err.erase(from, to + last.size() - from);
#endif
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(run_main(passing, {}).status, 0);
}

TEST(Main, ListPrintsSuiteDotTestAndRunsNothing) {
    Outcome o = run_main(mixed, {"--list"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "math.adds\nmath.compares\ncrash.segv\nodd.hash # and\\nnewline <&>\n");
    // The pattern is matched against the whole "suite.test" name. After the dot, [as] accepts adds
    // and segv and turns down compares and the name that starts with "hash".
    Outcome filtered = run_main(mixed, {"--list", "--filter", "*.[as]*"});
    EXPECT_EQ(filtered.out, "math.adds\ncrash.segv\n");
}

TEST(Main, FilterRunsOnlyMatchingTests) {
    Outcome o = run_main(mixed, {"--filter", "math.add*", "--no-color"});
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_NE(o.out.find(">>>> math.spec.c ----------------- [Ok !] .\n"), std::string::npos)
        << o.out;
    EXPECT_EQ(o.out.find("crash"), std::string::npos);
    // Suites left without a test drop out of the totals as well as the report: 1/1 suites,
    // although mixed adds three.
    EXPECT_NE(o.out.find("1/1 test suites passed. 1/1 tests passed"), std::string::npos);
    Outcome none = run_main(mixed, {"--filter", "nothing"});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("no test matches --filter: nothing"), std::string::npos) << none.err;
}

// Seven tests in three suites. The names in rows make a pattern ambiguous: read as a glob,
// "row[0]" matches "row0" and not the name "row[0]" itself, so the exact name has to be compared
// as well.
void globby(t_qk *qk) {
    QK_ADD_SUITE(qk, math);
    QK_ADD_SUITE(qk, odd);
    qk_add_suite(qk, "rows", [](t_suite *s) {
        suite_register(s, "row[0]", adds);
        suite_register(s, "row0", adds);
        suite_register(s, "row*", adds);
        suite_register(s, "rowX", adds);
    });
}

TEST(Main, SeveralFiltersExclusionsAndExactNames) {
    struct Case {
        std::vector<const char *> args;
        const char *listed; // what --list then prints
    };
    // Exclusions on their own start from the full list, as the row with -rows.* and -odd.* shows.
    // In the last row the exclusion comes before the inclusion and still counts: "row?" takes out
    // row0, row* and rowX, which have one character after "row", and leaves row[0].
    const Case cases[] = {
        // A listed name selects itself, glob characters and escapes included.
        {{"--filter", "rows.row[0]"}, "rows.row[0]\nrows.row0\n"},
        {{"--filter=rows.row*"}, "rows.row[0]\nrows.row0\nrows.row*\nrows.rowX\n"},
        {{"--filter", "odd.hash # and\\nnewline <&>"}, "odd.hash # and\\nnewline <&>\n"},
        {{"--filter", "odd.hash # and\nnewline <&>"}, "odd.hash # and\\nnewline <&>\n"},
        // Several: any of them; with '-' the match is taken out.
        {{"--filter", "math.adds", "--filter=rows.rowX"}, "math.adds\nrows.rowX\n"},
        // "row[0]" is the name and, as a glob, matches "row0" too.
        {{"--filter", "rows.*", "--filter", "-rows.row[0]"}, "rows.row*\nrows.rowX\n"},
        {{"--filter=-rows.*", "--filter=-odd.*"}, "math.adds\nmath.compares\n"},
        {{"--filter", "-*.row?", "--filter", "rows.*"}, "rows.row[0]\n"},
    };
    for (const Case &c : cases) {
        std::vector<const char *> args = c.args;
        args.push_back("--list");
        Outcome o = run_main(globby, args);
        EXPECT_EQ(o.status, 0) << c.args[0] << " " << c.args.back() << o.err;
        EXPECT_EQ(o.out, c.listed) << c.args[0] << " " << c.args.back();
    }
    // Each pattern must select something; an exclusion need not.
    Outcome typo = run_main(globby, {"--filter", "math.*", "--filter", "maht.*"});
    EXPECT_EQ(typo.status, 2);
    EXPECT_NE(typo.err.find("no test matches --filter: maht.*"), std::string::npos) << typo.err;
    EXPECT_EQ(run_main(globby, {"--filter", "math.adds", "--filter", "-nothing"}).status, 0);
    EXPECT_EQ(run_main(globby, {"--filter", "-*"}).status, 2) << "nothing left to run";
    EXPECT_EQ(run_main(globby, {"--filter="}).status, 2);
}

TEST(Main, ATestNameTakenTwiceInASuiteIsARegistrationError) {
    // The second call asks for a taken name with another body and gets a null pointer; the third
    // still succeeds. The suite is left with two tests, the 2/2 that the qk_exec run below
    // reports.
    auto twice = [](t_qk *qk) {
        qk_add_suite(qk, "dup", [](t_suite *s) {
            EXPECT_NE(suite_register(s, "adds", adds), nullptr);
            EXPECT_EQ(suite_register(s, "adds", compares), nullptr);
            EXPECT_NE(suite_register(s, "other", adds), nullptr);
        });
    };
    Outcome o = run_main(twice, {"--no-color"});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "") << "nothing runs";
    EXPECT_NE(o.err.find("libqk: suite \"dup\" has a test named \"adds\" already"),
              std::string::npos)
        << o.err;
    // qk_exec runs what was accepted and fails the run.
    int out = memfd_create("qk-dup", 0);
    // Text still buffered at the fork would be copied into the child, whose own flushes could then
    // put it into the captured report.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out, 1);
        dup2(out, 2);
        t_qk *qk = qk_create("dup");
        twice(qk);
        _exit(qk_exec(qk));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::string report = read_all(out);
    close(out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << report;
    EXPECT_NE(report.find("2/2 tests passed"), std::string::npos) << report;
}

// qk_main's standard output on a pseudo-terminal: what the report looks like
// on a terminal.
Outcome run_main_on_terminal(void (*build)(t_qk *), const std::vector<const char *> &args,
                             const std::vector<const char *> &env) {
    // The status -1 is what the caller sees when no pseudo-terminal can be set up. It equals no
    // exit status, so the check for status 1 then fails instead of passing on an empty report.
    Outcome o{-1, "", ""};
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return o;
    // ptsname returns a pointer to storage that a later call may overwrite, so the name is copied
    // into a string before the fork.
    std::string slave = ptsname(master);
    std::vector<char *> argv = zqtest::argv_of(args);
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(slave.c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0) _exit(99);
        dup2(fd, 1);
        close(fd);
        close(master);
        zqtest::set_env(env);
        t_qk *qk = qk_create("main");
        build(qk);
        // The count leaves out the vector's last element, the place of the null pointer that
        // closes an argv.
        int result = qk_main(qk, static_cast<int>(argv.size()) - 1, argv.data());
        std::fflush(nullptr);
        _exit(result);
    }
    char buf[4096];
    ssize_t n;
    // The output is read to its end before waitpid. A terminal buffers little, and a child blocked
    // on a full one would not exit, so waiting first could hang both processes.
    while ((n = read(master, buf, sizeof buf)) > 0) // EIO once the child is gone
        o.out.append(buf, static_cast<size_t>(n));
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    // A child ended by a signal is given as 128 plus the signal's number: 139 for SIGSEGV, which
    // is 11 on Linux.
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return o;
}

TEST(Main, ColourOnlyOnATerminalByDefault) {
    Outcome coloured = run_main(mixed, {"--color=always"}, {"NO_COLOR"});
    ASSERT_NE(coloured.out.find('\x1b'), std::string::npos);
    Outcome plain = run_main(mixed, {"--no-color"});
    EXPECT_EQ(plain.out.find('\x1b'), std::string::npos);
    // Colour may add sequences but not change the text: once they are stripped, the two reports
    // must be identical.
    EXPECT_EQ(plain.out, strip_colour(coloured.out));
    // terminal chooses between a pseudo-terminal and plain capture, and colour says whether an
    // escape byte is expected in the report. In env a bare NO_COLOR or TERM unsets the variable,
    // which keeps the result independent of the environment the tests were started from.
    struct Case {
        std::vector<const char *> args;
        std::vector<const char *> env;
        bool terminal;
        bool colour;
    };
    const Case cases[] = {
        {{}, {"NO_COLOR", "TERM=xterm"}, false, false}, // a file or a pipe
        {{}, {"NO_COLOR", "TERM=xterm"}, true, true},
        {{}, {"NO_COLOR", "TERM=dumb"}, true, false},
        {{}, {"NO_COLOR", "TERM"}, true, false},
        {{}, {"NO_COLOR=1", "TERM=xterm"}, true, false},
        {{}, {"NO_COLOR=", "TERM=xterm"}, true, true}, // an empty NO_COLOR does not count
        {{"--color=never"}, {"NO_COLOR", "TERM=xterm"}, true, false},
        {{"--no-color"}, {"NO_COLOR", "TERM=xterm"}, true, false},
        {{"--color=auto"}, {"NO_COLOR", "TERM=xterm"}, true, true},
        {{"--color=always"}, {"NO_COLOR", "TERM=dumb"}, false, true},
        {{"--color=always"}, {"NO_COLOR=1"}, false, true}, // the command line wins
        {{"--color=auto"}, {"NO_COLOR", "TERM=xterm"}, false, false},
    };
    for (const Case &c : cases) {
        Outcome o = c.terminal ? run_main_on_terminal(mixed, c.args, c.env)
                               : run_main(mixed, c.args, c.env);
        // The label reads env[0] and env.back() without a check, so a new row needs at least one
        // env entry; args may be empty.
        std::string where = std::string(c.terminal ? "terminal" : "file") + ", " +
                            (c.args.empty() ? "" : c.args[0]) + ", " + c.env[0] + ", " +
                            c.env.back();
        EXPECT_EQ(o.status, 1) << where;
        EXPECT_NE(o.out.find("math.spec.c"), std::string::npos) << where << o.out;
        EXPECT_EQ(o.out.find('\x1b') != std::string::npos, c.colour) << where;
    }
    EXPECT_EQ(run_main(mixed, {"--color=sometimes"}).status, 2);
}

// The suite is added under the name empty and then given a registration function with one test of
// 200 ms, long enough for a 50 ms timeout to cut short.
void sleepy(t_qk *qk) {
    QK_ADD_SUITE(qk, empty)->fn = [](t_suite *s) { QK_REGISTER(s, sleeps_200); };
}

TEST(Main, TimeoutOptionAndMultiplier) {
    Outcome limited = run_main(sleepy, {"--timeout", "50", "--no-color"});
    EXPECT_EQ(limited.status, 1);
    EXPECT_NE(limited.out.find("[TIME] sleeps_200 -> timed out after 50 ms"), std::string::npos)
        << limited.out;
    // The multiplier scales the option's value: 50 ms times 3 is 150 ms, still less than the
    // test's 200 ms, so it times out with the scaled number in the message. Times 200 it is 10
    // seconds, and the test passes.
    Outcome scaled =
        run_main(sleepy, {"--timeout", "50", "--no-color"}, {"QK_TIMEOUT_MULTIPLIER=3"});
    EXPECT_NE(scaled.out.find("timed out after 150 ms"), std::string::npos) << scaled.out;
    Outcome roomy = run_main(sleepy, {"--timeout", "50"}, {"QK_TIMEOUT_MULTIPLIER=200"});
    EXPECT_EQ(roomy.status, 0) << roomy.out;
}

TEST(Main, UsageErrorsExitWithTwo) {
    const std::vector<std::vector<const char *>> bad = {
        {"--bogus"},         {"-j"},       {"-j", "0"}, {"-j", "x"},
        {"--timeout", "-5"}, {"--filter"}, {"--tap"},   {"--junit"},
    };
    for (const auto &args : bad) {
        Outcome o = run_main(mixed, args);
        EXPECT_EQ(o.status, 2) << args[0];
        // An empty standard output shows that the command line was refused before a report was
        // begun.
        EXPECT_EQ(o.out, "") << args[0];
        EXPECT_NE(o.err.find("--help"), std::string::npos) << o.err;
    }
    // The environment is held to the same rule as the options: a multiplier that is not a number
    // ends the run with status 2, although the command line is empty.
    Outcome multiplier = run_main(mixed, {}, {"QK_TIMEOUT_MULTIPLIER=fast"});
    EXPECT_EQ(multiplier.status, 2);
    Outcome help = run_main(mixed, {"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match only at the very start, so this checks that the help text
    // begins with the usage line.
    EXPECT_EQ(help.out.rfind("Usage: prog [options]\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--junit FILE"), std::string::npos);
}

// The report with each "[   0.352 ms]" as "[time]".
std::string without_times(const std::string &report) {
    // Accepts padding after the bracket and wants exactly three decimals, so a change in the time
    // format leaves the times in place and the comparison fails. It is static so that the
    // expression is compiled once.
    static const std::regex kTime(R"(\[ *[0-9]+\.[0-9]{3} ms\])");
    return std::regex_replace(report, kTime, "[time]");
}

// Every spelling an option has: with its value after '=' or as the next
// argument, a short one's also attached; an option without a value takes
// none, and near-misses are unknown.
TEST(Main, EachOptionIsReadInEverySpellingItHas) {
    // mixed has failing tests, so status 1 means that the option was accepted and the tests ran.
    // Status 0 belongs to the lists, the help and the filtered run that leaves adds alone, and 2
    // to a spelling that is refused.
    struct Case {
        std::vector<const char *> args;
        int status;
    };
    const std::vector<Case> cases = {
        {{"-j4"}, 1},           {{"-j", "4"}, 1},        {{"--jobs=4"}, 1},
        {{"--jobs", "4"}, 1},   {{"-j=4"}, 2},           {{"--jobsx"}, 2},
        {{"--colour", "never"}, 1}, {{"--color=never"}, 1}, {{"--no-colour"}, 1},
        {{"--color"}, 2},       {{"--list=x"}, 2},       {{"--list"}, 0},
        {{"--list-details"}, 0}, {{"--list-detail"}, 2}, {{"-v"}, 1},
        {{"-vv"}, 2},           {{"--verbose"}, 1},      {{"--shuffle"}, 1},
        {{"--shuffle=7"}, 1},   {{"--shuffle", "7"}, 2}, {{"--shufflex"}, 2},
        {{"--shuffle="}, 2},    {{"--timeout=9999"}, 1}, {{"--repeat", "2"}, 1},
        {{"--output-limit=1K"}, 1}, {{"--filter=math.*", "--filter", "-math.compares"}, 0},
        {{"-h"}, 0},            {{"--help=x"}, 2},       {{"--fail-fast"}, 1},
        {{"--durations", "2"}, 1}, {{"--durations=2"}, 1}, {{"--durations"}, 2},
        {{"--durations=0"}, 2},
    };
    for (const Case &c : cases) {
        Outcome o = run_main(mixed, c.args);
        std::string line;
        for (const char *a : c.args)
            line += std::string(a) + " ";
        EXPECT_EQ(o.status, c.status) << line << "\n" << o.err;
    }
}

// ---- Every failure in the terminal --------------------------------------------------

const std::string kLong = "a message longer than the suite line's eighty characters, which qk_exec "
                          "cuts there, and it goes on: the end";
// The source line of the first check in three_expects. The verbose report expects the other two at
// kThreeLine + 1 and kThreeLine + 2, so the three checks have to stay on consecutive lines, with
// nothing inserted between them or above them down from here.
constexpr int kThreeLine = __LINE__ + 2;
QK_TEST(three_expects) {
    QK_EXPECT_INT_EQ(1, 2);
    QK_EXPECT_STR_EQ("a", "b");
    QK_EXPECT_NEAR(1.0, 2.0, 0.5);
}
// The source line of QK_FAIL in long_message, two below this one; the distance has to be kept here
// too.
constexpr int kLongLine = __LINE__ + 2;
QK_TEST(long_message) {
    QK_FAIL(kLong.c_str());
}
QK_TEST(hangs) {
    for (;;)
        pause();
}
// QK_EXPECT_INT_EQ records a failure and lets the body go on, so this yields 10000 failures. As i
// runs from 0 upwards, the value in a message tells which failure it was.
QK_TEST(fails_in_a_loop) {
    for (int i = 0; i < 10000; ++i)
        QK_EXPECT_INT_EQ(i, -1);
}
// The order gives the marks ".FFSTF" in the suite's line: a pass, two failures, a crash, a timeout
// and a failure. The short timeout is what ends hangs, whose body does not return.
void five_failures(t_suite *s) {
    QK_REGISTER(s, adds);
    QK_REGISTER(s, three_expects);
    QK_REGISTER(s, long_message);
    QK_REGISTER(s, segv);
    QK_REGISTER(s, hangs)->timeout = 50;
    QK_REGISTER(s, compares);
}
void failing(t_qk *qk) {
    QK_ADD_SUITE(qk, five_failures);
    QK_ADD_SUITE(qk, math);
}

TEST(Main, EveryFailedTestFollowsItsSuitesLineWithItsWholeText) {
    Outcome o = run_main(failing, {"--no-color"});
    EXPECT_EQ(o.status, 1);
    const std::string three = std::to_string(kThreeLine);
    const std::string compares = std::to_string(kComparesLine);
    // One unbroken text, so a match also proves that nothing else is printed between the failures
    // and that they follow their own suite's line. Without -v, three_expects appears with its
    // first failure alone.
    const std::string expected = ">>>> five_failures.spec.c -------- [FAIL] .FFSTF\n"
                                 "    [FAIL] three_expects -> test_main.cpp:" +
                                 three +
                                 ": 1 == 2: got 1\n"
                                 "    [FAIL] long_message -> test_main.cpp:" +
                                 std::to_string(kLongLine) + ": " + kLong +
                                 "\n"
                                 "    [SEGV] segv -> killed by SIGSEGV\n"
                                 "    [TIME] hangs -> timed out after 50 ms\n"
                                 "    [FAIL] compares -> test_main.cpp:" +
                                 compares +
                                 ": len == 3: got 4\n"
                                 ">>>> math.spec.c ----------------- [FAIL] .F\n"
                                 "    [FAIL] compares -> test_main.cpp:" +
                                 compares +
                                 ": len == 3: got 4\n"
                                 "[ ----------END OF UNIT TESTS----------";
    EXPECT_NE(o.out.find(expected), std::string::npos) << o.out;
    // The same run with -j: the same bytes.
    EXPECT_EQ(run_main(failing, {"--no-color", "-j", "4"}).out, o.out);
}

TEST(Main, VerboseShowsEveryFailureWithItsPlace) {
    Outcome o = run_main(failing, {"--no-color", "-v"});
    EXPECT_EQ(o.status, 1);
    const std::string three = std::to_string(kThreeLine);
    // With -v the first failure gains an "at" line with the path as compiled, and the two later
    // ones follow beneath it. For the last, 1.0 and 2.0 differ by 1, more than the 0.5 allowed.
    const std::string expected = "    [FAIL] three_expects -> test_main.cpp:" + three +
                                 ": 1 == 2: got 1\n"
                                 "        at " __FILE__ ":" +
                                 three +
                                 "\n"
                                 "        test_main.cpp:" +
                                 std::to_string(kThreeLine + 1) +
                                 ": \"a\" == \"b\": got \"a\", expected \"b\"\n"
                                 "        test_main.cpp:" +
                                 std::to_string(kThreeLine + 2) +
                                 ": 1.0 ~ 2.0: got 1, expected 2 within 0.5 (off by 1)\n"
                                 "    [FAIL] long_message -> test_main.cpp:" +
                                 std::to_string(kLongLine) + ": " + kLong + "\n";
    EXPECT_NE(o.out.find(expected), std::string::npos) << o.out;
    // Each test's time follows, and varies from run to run.
    EXPECT_EQ(without_times(run_main(failing, {"--no-color", "--verbose"}).out),
              without_times(o.out));
    // The padded start of a time such as "[   0.352 ms]"; a label like "[FAIL]" has no blanks
    // after its bracket and does not match.
    EXPECT_NE(o.out.find("\n    [  "), std::string::npos) << o.out;
}

TEST(Main, FailuresPastTheBoundAreCounted) {
    Outcome o = run_main(
        [](t_qk *qk) {
            QK_ADD_SUITE(qk, math)->fn = [](t_suite *s) { QK_REGISTER(s, fails_in_a_loop); };
        },
        {"--no-color", "-v"});
    std::smatch m;
    ASSERT_TRUE(std::regex_search(o.out, m, std::regex("\\(([0-9]+) more failures not kept\\)")))
        << o.out;
    size_t kept = 0;
    for (size_t at = o.out.find(": i == -1: got "); at != std::string::npos;
         at = o.out.find(": i == -1: got ", at + 1))
        ++kept;
    // Kept in order from the first; the rest counted.
    EXPECT_GT(kept, 100u);
    // What is shown and what is counted must add up to the 10000 failures made. Since i starts at
    // 0, the last one kept is kept - 1: if 500 were kept, "got 499" would be present and "got 500"
    // absent. The newline in the pattern keeps "got 49" from matching inside "got 499".
    EXPECT_EQ(kept + std::stoul(m[1]), 10000u) << o.out.substr(0, 2000);
    EXPECT_NE(o.out.find("got " + std::to_string(kept - 1) + "\n"), std::string::npos);
    EXPECT_EQ(o.out.find("got " + std::to_string(kept) + "\n"), std::string::npos);
}

// ---- Captured output has a limit ----------------------------------------------------

// Writes test->user's number of bytes to standard output; with more than
// 4 MiB written, waits until the capture holds no more than its limit and a
// page (the runner drops what is past it while the test runs).
QK_TEST(prints_much) {
    // The user pointer carries a number here, not an address, and is not to be dereferenced.
    size_t total = reinterpret_cast<size_t>(test->user);
    static char chunk[64 * 1024];
    std::memset(chunk, 'x', sizeof chunk);
    for (size_t done = 0; done < total;) {
        // The last chunk is cut to what remains: 65537 bytes go out as 65536 and then 1. Adding
        // what write returned, and not n, keeps the total right after a short write.
        size_t n = std::min(sizeof chunk, total - done);
        ssize_t w = write(1, chunk, n);
        QK_ASSERT(w > 0);
        done += static_cast<size_t>(w);
    }
    // The wait below is written for a limit of 64 KiB, which is the one in force in the row that
    // writes more than 4 MiB. Under a larger limit the loop would not see its condition met.
    if (total <= (4u << 20)) return;
    struct stat st {};
    // st_blocks counts the storage in use, in units of 512 bytes, whereas the file's size would
    // not show that a part of it had been released. If the space is not given back, the test's
    // timeout of 60 seconds ends the loop.
    do {
        usleep(1000);
        QK_ASSERT(fstat(1, &st) == 0);
    } while (static_cast<size_t>(st.st_blocks) * 512 > 64 * 1024 + 4096);
}

TEST(Main, CapturedOutputPastTheLimitIsCountedAndDropped) {
    struct Case {
        std::vector<const char *> args;
        size_t written;
        unsigned long long dropped;
    };
    // dropped is what was written less the limit: 3 MiB less the default 1 MiB leaves 2 MiB, and
    // 1030 bytes less 1K, or 1024, leave 6. The row that writes exactly 1 MiB reaches the limit
    // without passing it, so nothing is dropped.
    const Case cases[] = {
        {{}, 3u << 20, 2u << 20}, // the default limit: 1 MiB
        {{}, 1u << 20, 0},
        {{"--output-limit", "64K"}, 8u << 20, (8u << 20) - 65536},
        {{"--output-limit=65536"}, 65537, 1},
        // K and M are powers of two, not of ten.
        {{"--output-limit", "1M"}, (1u << 20) + 10, 10},
        {{"--output-limit=1K"}, 1030, 6},
    };
    for (const Case &c : cases) {
        // A lambda without captures can still name a static variable, and the lambdas below must
        // stay free of captures to serve as function pointers. The value is set before run_main
        // starts its child, which gets a copy of it.
        static size_t written;
        written = c.written;
        std::vector<const char *> args = c.args;
        args.push_back("--no-color");
        Outcome o = run_main(
            [](t_qk *qk) {
                qk_add_suite(qk, "noisy", [](t_suite *s) {
                    suite_register_with(s, "prints_much", prints_much,
                                        reinterpret_cast<void *>(written))
                        ->timeout = 60000;
                });
            },
            args);
        EXPECT_EQ(o.status, 0) << o.out << o.err;
        const std::string note = "    [NOTE] prints_much: " + std::to_string(c.dropped) +
                                 " bytes of standard output past the limit were dropped\n";
        // When nothing was dropped the report must hold no note at all, rather than one that
        // counts 0 bytes.
        if (c.dropped > 0)
            EXPECT_NE(o.out.find(note), std::string::npos) << o.out;
        else
            EXPECT_EQ(o.out.find("[NOTE]"), std::string::npos) << o.out;
    }
    for (const char *bad : {"0", "-1", "x", "12Q", ""})
        EXPECT_EQ(run_main(mixed, {"--output-limit", bad}).status, 2) << bad;
}

// What the output checks compare is the kept part, the limit's bytes.
QK_TEST(checks_its_kept_output) {
    std::fputs("abcdefgh", stdout);
    QK_ASSERT_OUTPUT_EQ("abcd");
}
TEST(Main, OutputChecksSeeOnlyTheOutputTheLimitKeeps) {
    auto build = [](t_qk *qk) {
        qk_add_suite(qk, "noisy", [](t_suite *s) { QK_REGISTER(s, checks_its_kept_output); });
    };
    // Of the eight bytes printed the limit keeps "abcd", which the test compares, and the other
    // four are counted in the note. The test passes all the same, as dropped output is no failure.
    Outcome o = run_main(build, {"--no-color", "--output-limit", "4"});
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_NE(o.out.find("    [NOTE] checks_its_kept_output: 4 bytes of standard output past the "
                         "limit were dropped\n"),
              std::string::npos)
        << o.out;
    // Without the limit, the whole output is compared, and differs.
    EXPECT_EQ(run_main(build, {"--no-color"}).status, 1);
}

// --list escapes what a terminal would take as control (C0, DEL, C1, bytes
// that are not UTF-8: lone surrogates, overlong forms, past U+10FFFF) and
// keeps well-formed UTF-8; --filter selects a test by its raw name too,
// even when that name holds glob characters and bytes --list escapes.
QK_TEST(selected_by_name) {
    QK_ASSERT(1);
}
TEST(Main, ListEscapesWhatIsNotPrintableAndFilterTakesTheRawName) {
    struct Case {
        const char *name;
        const char *listed;
    };
    // Static, so that the lambda without captures can read it. U+D7FF is the last code point
    // before the surrogates and passes unchanged. The overlong row spells '/' in three bytes, the
    // "past" row would be U+110000, and the "c1" row is well-formed UTF-8 for a control character,
    // U+0085.
    static const Case cases[] = {
        {"lead\xed\xa0\x80", "lead\\xed\\xa0\\x80"},         // U+D800, a surrogate
        {"trail\xed\xbf\xbf", "trail\\xed\\xbf\\xbf"},       // U+DFFF
        {"below\xed\x9f\xbf", "below\xed\x9f\xbf"},             // U+D7FF passes
        {"overlong\xe0\x80\xaf", "overlong\\xe0\\x80\\xaf"},
        {"past\xf4\x90\x80\x80", "past\\xf4\\x90\\x80\\x80"},
        {"c1\xc2\x85", "c1\\xc2\\x85"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"row[1]\tx", "row[1]\\tx"},
    };
    auto build = [](t_qk *qk) {
        qk_add_suite(qk, "names", [](t_suite *s) {
            for (const Case &c : cases)
                suite_register(s, c.name, selected_by_name);
        });
    };
    Outcome list = run_main(build, {"--list"});
    std::string want;
    for (const Case &c : cases)
        want += std::string("names.") + c.listed + "\n";
    EXPECT_EQ(list.out, want);
    for (size_t which = 0; which < sizeof cases / sizeof cases[0]; ++which) {
        // A name is tried as it was registered and as --list shows it, and either form must select
        // one test. For "row[1]\tx" this needs the comparison with the exact name, since as a glob
        // it would look for "row1" and a tab.
        for (bool raw : {true, false}) {
            std::string filter =
                std::string("names.") + (raw ? cases[which].name : cases[which].listed);
            Outcome o = run_main(build, {"--no-color", "--filter", filter.c_str()});
            EXPECT_EQ(o.status, 0) << filter << o.err;
            EXPECT_NE(o.out.find(" 1/1 tests passed"), std::string::npos) << filter << o.out;
        }
    }
}

// ---- TAP and JUnit ------------------------------------------------------------------

std::string temp_path(const char *suffix) {
    // mkstemp writes the unique part into the array, so path cannot be a string literal. The file
    // it creates is removed again and its name, with the suffix added, is handed to the runner,
    // which has to create the report itself.
    char path[] = "/tmp/qk-report-XXXXXX";
    int fd = mkstemp(path);
    close(fd);
    unlink(path);
    return std::string(path) + suffix;
}

// The shell's "command -v" succeeds when it finds the tool, and system returns 0 when that command
// exits with 0.
bool have(const char *tool) {
    std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Returns what the command prints on both streams, so that a complaint ends up in the assertion's
// message. The pipe is read to its end before pclose waits for the tool. A tool ended by a signal
// gives status -1.
std::string run_tool(const std::string &cmd, int *status) {
    std::string out;
    if (FILE *p = popen((cmd + " 2>&1").c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        int st = pclose(p);
        *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    return out;
}

// Takes what precedes the last "/tests/" in this file's path as the source tree:
// "/src/tests/testframework/test_main.cpp" leads to "/src/testframework/junit.xsd". The path the
// compiler is given therefore needs a directory in front of tests.
std::string schema_path() {
    std::string here = __FILE__; // tests/testframework/test_main.cpp
    return here.substr(0, here.rfind("/tests/")) + "/testframework/junit.xsd";
}

// ---- Fail-fast, repeat, shuffle, shards, debug ---------------------------------------

TEST(Main, FailFastRunsNothingAfterTheFirstFailure) {
    Outcome o = run_main(failing, {"--fail-fast", "--no-color"});
    EXPECT_EQ(o.status, 1);
    // adds passes and three_expects fails, so the suite's line stops at ".F" and the totals count
    // two tests, with one passed.
    EXPECT_NE(o.out.find(">>>> five_failures.spec.c -------- [FAIL] .F\n"
                         "    [FAIL] three_expects -> "),
              std::string::npos)
        << o.out;
    EXPECT_EQ(o.out.find("math.spec.c"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("1/2 tests passed (dots).\n>>>> Stopped at the first failure "
                         "(--fail-fast): the tests after it did not run.\n"),
              std::string::npos)
        << o.out;
    Outcome parallel = run_main(failing, {"--fail-fast", "--no-color", "-j", "2"});
    EXPECT_EQ(parallel.status, 1);
    EXPECT_NE(parallel.out.find(">>>> Stopped at the first failure"), std::string::npos);
    // hangs is the fifth test of its suite. Its timeout in the report would show that the run had
    // gone on well past the failure of the second.
    EXPECT_EQ(parallel.out.find("[TIME]"), std::string::npos) << "a later test ran" << parallel.out;
    EXPECT_EQ(run_main(failing, {"--no-color"}).out.find("Stopped"), std::string::npos);
}

size_t count_of(const std::string &text, const std::string &what) {
    size_t n = 0;
    // The search resumes one character after each hit, so overlapping matches count: "aa" is found
    // twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(Main, RepeatRunsRoundsUntilOneFails) {
    Outcome green = run_main(passing, {"--repeat", "3", "--no-color"});
    EXPECT_EQ(green.status, 0);
    EXPECT_EQ(count_of(green.out, "1/1 tests passed"), 3u) << green.out;
    for (const char *round : {">>>> Round 1 of 3\n", ">>>> Round 2 of 3\n", ">>>> Round 3 of 3\n"})
        EXPECT_NE(green.out.find(round), std::string::npos) << green.out;
    // The first round fails, so the report's footer appears once although three rounds were asked
    // for.
    Outcome red = run_main(mixed, {"--repeat=3", "--no-color"});
    EXPECT_EQ(red.status, 1);
    EXPECT_EQ(count_of(red.out, "END OF UNIT TESTS"), 1u) << red.out;
    EXPECT_EQ(run_main(passing, {"--repeat", "0"}).status, 2);
}

TEST(Main, ShuffleIsReproducibleFromItsPrintedSeed) {
    std::string registered = run_main(globby, {"--list"}).out;
    // The seed is announced on standard error, which keeps the list on standard output comparable
    // between runs.
    Outcome drawn = run_main(globby, {"--shuffle", "--list"});
    std::smatch m;
    ASSERT_TRUE(std::regex_search(drawn.err, m, std::regex("shuffled with seed ([0-9]+)")))
        << drawn.err;
    std::string seed = m[1];
    // The string built in the argument list lives until the end of the full expression, so the
    // pointer taken from it is valid for the whole run_main call.
    EXPECT_EQ(run_main(globby, {("--shuffle=" + seed).c_str(), "--list"}).out, drawn.out);
    // The same tests, in orders that the seeds tell apart.
    std::vector<std::string> orders;
    for (const char *s : {"--shuffle=1", "--shuffle=2", "--shuffle=3", "--shuffle=4"}) {
        Outcome o = run_main(globby, {s, "--list"});
        std::vector<std::string> a, b;
        // Splits both lists into lines, which are then sorted and compared: a shuffle may change
        // the order, but must neither lose nor repeat a test.
        for (std::string *text : {&o.out, &registered}) {
            std::vector<std::string> &lines = text == &o.out ? a : b;
            for (size_t at = 0, end; (end = text->find('\n', at)) != std::string::npos;
                 at = end + 1)
                lines.push_back(text->substr(at, end - at));
        }
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b) << s;
        EXPECT_EQ(run_main(globby, {s, "--list"}).out, o.out) << s;
        orders.push_back(o.out);
    }
    std::sort(orders.begin(), orders.end());
    // unique removes equal neighbours, which is why the orders are sorted first. The check asks
    // for two different orders among the four seeds, not for four, since different seeds may
    // happen to give the same order.
    EXPECT_GT(std::unique(orders.begin(), orders.end()) - orders.begin(), 1);
    Outcome run = run_main(globby, {"--shuffle=7", "--no-color"});
    EXPECT_NE(run.out.find(">>>> Shuffled with seed 7 (--shuffle=7 runs this order again)\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run_main(globby, {"--shuffle=x"}).status, 2);
}

TEST(Main, ShardsFromTheEnvironmentSplitTheTests) {
    std::string all = run_main(globby, {"--list"}).out;
    std::string status = temp_path(".shard");
    for (const char *prefix : {"QK_", "GTEST_"}) {
        std::string joined;
        std::vector<std::string> parts;
        for (int i = 0; i < 3; ++i) {
            std::string total = std::string(prefix) + "TOTAL_SHARDS=3";
            std::string index = std::string(prefix) + "SHARD_INDEX=" + std::to_string(i);
            std::string file = std::string(prefix) + "SHARD_STATUS_FILE=" + status;
            Outcome o = run_main(globby, {"--list"}, {total.c_str(), index.c_str(), file.c_str()});
            EXPECT_EQ(o.status, 0) << o.err;
            EXPECT_FALSE(o.out.empty()) << prefix << i;
            parts.push_back(o.out);
        }
        // Round robin over the listed order: the shards' lines interleave back into it.
        std::vector<std::string> lines;
        for (size_t at = 0, end; (end = all.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(all.substr(at, end - at + 1));
        // Shard i gets lines i, i + 3, i + 6 and so on. With the seven tests of globby, counted
        // from 0, shard 0 has 0, 3 and 6, shard 1 has 1 and 4, and shard 2 has 2 and 5.
        for (int i = 0; i < 3; ++i) {
            std::string expected;
            for (size_t k = static_cast<size_t>(i); k < lines.size(); k += 3)
                expected += lines[k];
            EXPECT_EQ(parts[static_cast<size_t>(i)], expected) << prefix << i;
        }
        EXPECT_EQ(access(status.c_str(), F_OK), 0) << "the status file says sharding is known";
        // Removed within the loop, so that the round with the other prefix has to create the file
        // again and cannot pass on the one left here.
        unlink(status.c_str());
    }
    // The message names the value at fault: a bad index, not the total.
    for (const char *bad : {"5", "-1", "x"}) {
        std::string index = std::string("QK_SHARD_INDEX=") + bad;
        Outcome o = run_main(globby, {"--list"}, {"QK_TOTAL_SHARDS=3", index.c_str()});
        EXPECT_EQ(o.status, 2) << bad;
        EXPECT_NE(o.err.find(std::string("QK_TOTAL_SHARDS: ") + bad + "\n"), std::string::npos)
            << o.err;
    }
    Outcome total = run_main(globby, {"--list"}, {"QK_TOTAL_SHARDS=zero", "QK_SHARD_INDEX=1"});
    EXPECT_NE(total.err.find("QK_TOTAL_SHARDS: zero\n"), std::string::npos) << total.err;
    EXPECT_EQ(run_main(globby, {"--list"}, {"QK_TOTAL_SHARDS=0", "QK_SHARD_INDEX=0"}).status, 2);
}

pid_t g_main_pid = 0; // the process that runs qk_main in run_main's child

QK_TEST(runs_in_the_runner) {
    QK_ASSERT_INT_EQ(getpid(), g_main_pid);
}

TEST(Main, DebugRunsEveryTestInTheRunnersProcess) {
    auto build = [](t_qk *qk) {
        // build runs in the child that goes on to call qk_main, so this records the runner's own
        // process and not that of gtest.
        g_main_pid = getpid();
        qk_add_suite(qk, "debugged", [](t_suite *s) {
            QK_REGISTER(s, runs_in_the_runner);
            suite_register(s, "again", runs_in_the_runner);
        });
    };
    // --debug takes precedence over -j 4: both tests must still find themselves in the runner's
    // process.
    EXPECT_EQ(run_main(build, {"--debug", "-j", "4"}).status, 0);
    EXPECT_EQ(run_main(build, {}).status, 1) << "isolated, each test has a process of its own";
}

int g_parent_fd = -1; // where each test writes the process that forked it

QK_TEST(tells_its_parent) {
    pid_t parent = getppid();
    QK_ASSERT(write(g_parent_fd, &parent, sizeof parent) == static_cast<ssize_t>(sizeof parent));
}

TEST(Main, ParallelTestsAreForkedByWorkersNotTheRunner) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // The pipe is made before the runs, so the test processes inherit its write end. Nobody reads
    // until both runs are over; that does not block them, as 128 process ids come to far less than
    // a pipe holds on Linux.
    g_parent_fd = ends[1];
    auto build = [](t_qk *qk) {
        qk_add_suite(qk, "forked", [](t_suite *s) {
            char name[16];
            for (int i = 0; i < 64; ++i) {
                // The number makes the names distinct, which they have to be: a suite refuses a
                // name it already has.
                std::snprintf(name, sizeof name, "t%d", i);
                suite_register(s, name, tells_its_parent);
            }
        });
    };
    Outcome serial = run_main(build, {"--no-color"});
    Outcome parallel = run_main(build, {"--no-color", "-j", "4"});
    // The loop below ends when read reports the end of the pipe, and that takes the closing of
    // this last write end.
    close(ends[1]);
    std::vector<pid_t> parents;
    pid_t p;
    while (read(ends[0], &p, sizeof p) == static_cast<ssize_t>(sizeof p))
        parents.push_back(p);
    close(ends[0]);
    EXPECT_EQ(serial.status, 0);
    EXPECT_EQ(parallel.status, 0);
    EXPECT_EQ(parallel.out, serial.out);
    ASSERT_EQ(parents.size(), 128u);
    // The serial run forks all 64 from one process; -j 4 from at most four
    // workers, none of them that process.
    std::vector<pid_t> first(parents.begin(), parents.begin() + 64);
    std::vector<pid_t> second(parents.begin() + 64, parents.end());
    std::sort(first.begin(), first.end());
    std::sort(second.begin(), second.end());
    EXPECT_EQ(std::unique(first.begin(), first.end()) - first.begin(), 1);
    EXPECT_EQ(std::count(second.begin(), second.end(), first[0]), 0);
    EXPECT_LE(std::unique(second.begin(), second.end()) - second.begin(), 4);
}

QK_TEST(skips_itself) {
    QK_SKIP("not today");
}
// The expected status is declared before the exit it describes. This test passes by leaving with
// 3, while exits_four declares 3, leaves with 4 and is the failure that makes the serial run's
// status 1.
QK_TEST(exits_three) {
    QK_EXPECT_EXIT(3);
    std::exit(3);
}
QK_TEST(exits_four) {
    QK_EXPECT_EXIT(3);
    std::exit(4);
}

TEST(Main, SkipsAndExpectedExitsComeBackFromTheWorkers) {
    auto build = [](t_qk *qk) {
        qk_add_suite(qk, "ends", [](t_suite *s) {
            QK_REGISTER(s, skips_itself);
            QK_REGISTER(s, exits_three);
            QK_REGISTER(s, exits_four);
            QK_REGISTER(s, adds);
        });
    };
    Outcome serial = run_main(build, {"--no-color"});
    EXPECT_EQ(serial.status, 1);
    EXPECT_NE(serial.out.find("not today"), std::string::npos) << serial.out;
    for (const char *jobs : {"2", "4"})
        EXPECT_EQ(run_main(build, {"--no-color", "-j", jobs}).out, serial.out) << jobs;
}

// --skip-status (what qk_discover_tests gives CTest as SKIP_RETURN_CODE): the
// status says a skip, whatever the tests printed; a failure stays 1 and a
// run with a passed test stays 0.
QK_TEST(prints_a_skip_line_then_fails) {
    std::fputs(">>>> Result: 1/1 test suites passed. 3 passed, 1 skipped.\n", stderr);
    std::fputs(">>>> Result: 1/1 test suites passed. 3 passed, 1 skipped.\n", stdout);
    QK_ASSERT_INT_EQ(1, 2);
}
TEST(Main, SkipStatusTellsASkippedRunByItsExitStatusAlone) {
    auto build = [](t_qk *qk) {
        qk_add_suite(qk, "ends", [](t_suite *s) {
            QK_REGISTER(s, skips_itself);
            QK_REGISTER(s, prints_a_skip_line_then_fails);
            QK_REGISTER(s, adds);
        });
    };
    struct Case {
        const char *filter;
        const char *jobs;
        int status;
    };
    // The status 77 is for a run in which tests were skipped and none passed or failed. Without
    // adds there remain a skip and a failure, which gives 1; without the failing test there remain
    // a skip and a pass, which gives 0.
    for (const Case &c : {Case{"ends.skips_itself", "1", 77}, Case{"ends.skips_itself", "2", 77},
                          Case{"ends.prints_a_skip_line_then_fails", "1", 1},
                          Case{"-ends.adds", "1", 1}, Case{"-ends.prints*", "1", 0},
                          Case{"ends.adds", "1", 0}}) {
        Outcome o = run_main(build, {"--no-color", "--skip-status=77", "-j", c.jobs, "--filter",
                                     c.filter});
        EXPECT_EQ(o.status, c.status) << c.filter << " -j " << c.jobs << "\n" << o.out << o.err;
    }
    // Without the option a skipped run is a passed one, as before.
    EXPECT_EQ(run_main(build, {"--filter", "ends.skips_itself"}).status, 0);
    // The values 0, 1 and 2 already stand for a passed run, a failed run and a usage error, and
    // 126 is one past the upper bound.
    for (const char *bad : {"0", "1", "2", "126", "x", ""}) {
        Outcome o = run_main(build, {"--skip-status", bad});
        EXPECT_EQ(o.status, 2) << bad;
        EXPECT_NE(o.err.find("--skip-status needs an exit status from 3 to 125"), std::string::npos)
            << o.err;
    }
}

// ---- JSON -----------------------------------------------------------------------------

TEST(Main, JsonFileIsGoldenAndParses) {
    std::string json = temp_path(".json");
    Outcome o = run_main(mixed, {"--json", json.c_str()});
    EXPECT_EQ(o.status, 1);
    std::string text = read_file(json);
    // The measured times become the letter D so that the rest can be compared exactly. A time
    // without three decimals would not be replaced, so its format is checked as well.
    text = std::regex_replace(text, std::regex("\"duration_ms\": [0-9]+\\.[0-9]{3}"),
                              "\"duration_ms\": D");
    const std::string line = std::to_string(kComparesLine);
    const std::string expected =
        "{\n"
        "  \"name\": \"main\",\n"
        "  \"tests\": 4,\n"
        "  \"failures\": 2,\n"
        "  \"interrupted_by\": null,\n"
        "  \"suites\": [\n"
        "    {\"name\": \"math\", \"tests\": [\n"
        "      {\"name\": \"adds\", \"result\": \"passed\", \"duration_ms\": D},\n"
        "      {\"name\": \"compares\", \"result\": \"failed\", \"duration_ms\": D, \"type\": "
        "\"FAIL\", \"message\": \"test_main.cpp:" +
        line + ": len == 3: got 4\", \"file\": \"" __FILE__ "\", \"line\": " + line +
        "}\n"
        "    ]},\n"
        "    {\"name\": \"crash\", \"tests\": [\n"
        "      {\"name\": \"segv\", \"result\": \"failed\", \"duration_ms\": D, \"type\": "
        "\"SEGV\", "
        "\"message\": \"killed by SIGSEGV\"}\n"
        "    ]},\n"
        "    {\"name\": \"odd\", \"tests\": [\n"
        "      {\"name\": \"hash # and\\nnewline <&>\", \"result\": \"passed\", \"duration_ms\": "
        "D}\n"
        "    ]}\n"
        "  ]\n"
        "}\n";
    EXPECT_EQ(text, expected);
    if (have("python3")) {
        int status = 0;
        // The name is compared with a real newline in it: in JSON the "\n" in the file is the
        // format's own escape, and the parser turns it back. TAP and JUnit carry the displayed
        // form instead, a backslash and an n.
        std::string verdict = run_tool(
            "python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); "
            "print(d[\"suites\"][2][\"tests\"][0][\"name\"] == \"hash # and\\nnewline <&>\")' " +
                json,
            &status);
        EXPECT_EQ(status, 0) << verdict;
        EXPECT_EQ(verdict, "True\n");
    }
    unlink(json.c_str());
    EXPECT_EQ(run_main(mixed, {"--json"}).status, 2);
}

TEST(Main, TapFileIsGoldenAndReadByProve) {
    std::string tap = temp_path(".tap");
    Outcome o = run_main(mixed, {"--tap", tap.c_str()});
    EXPECT_EQ(o.status, 1);
    std::string text = read_file(tap);
    text = std::regex_replace(text, std::regex("duration_ms: [0-9]+\\.[0-9]{3}"), "duration_ms: D");
    // In TAP a '#' after the description starts a directive, so the one in the test's name is
    // escaped. The backslash of the displayed "\n" is doubled for the same reason: a backslash is
    // TAP's escape character.
    const std::string expected = "TAP version 13\n"
                                 "1..4\n"
                                 "ok 1 - math.adds\n"
                                 "not ok 2 - math.compares\n"
                                 "  ---\n"
                                 "  type: FAIL\n"
                                 "  message: \"test_main.cpp:" +
                                 std::to_string(kComparesLine) +
                                 ": len == 3: got 4\"\n"
                                 "  at:\n"
                                 "    file: \"" __FILE__ "\"\n"
                                 "    line: " +
                                 std::to_string(kComparesLine) +
                                 "\n"
                                 "  duration_ms: D\n"
                                 "  ...\n"
                                 "not ok 3 - crash.segv\n"
                                 "  ---\n"
                                 "  type: SEGV\n"
                                 "  message: \"killed by SIGSEGV\"\n"
                                 "  duration_ms: D\n"
                                 "  ...\n"
                                 "ok 4 - odd.hash \\# and\\\\nnewline <&>\n";
    EXPECT_EQ(text, expected);
    if (!have("prove")) {
        // The file is removed before the macro is reached, so it is gone even if the macro ends
        // the test.
        unlink(tap.c_str());
        ZQ_MISSING_TOOL("prove (perl's TAP harness) is not installed: the TAP file was checked "
                        "word for word only");
    }
    int status = 0;
    // With "-e cat" prove runs cat on the file as if it were a test program, and so reads the
    // stored report. Two failures out of four must be understood as such, with status 1, and not
    // as a malformed file.
    std::string verdict = run_tool("prove -e cat " + tap, &status);
    EXPECT_NE(verdict.find("Failed 2/4 subtests"), std::string::npos) << verdict;
    EXPECT_EQ(verdict.find("Parse errors"), std::string::npos) << verdict;
    EXPECT_EQ(status, 1) << verdict;
    unlink(tap.c_str());
}

TEST(Main, JunitFileIsGoldenAndValidAgainstTheSchema) {
    std::string xml = temp_path(".xml");
    // The run uses three jobs, yet the file must list suites and tests in the order of their
    // registration.
    Outcome o = run_main(mixed, {"--junit", xml.c_str(), "-j", "3"});
    EXPECT_EQ(o.status, 1);
    std::string text = read_file(xml);
    text = std::regex_replace(text, std::regex("time=\"[0-9]+\\.[0-9]{3}\""), "time=\"T\"");
    const std::string line = std::to_string(kComparesLine);
    // The crash is counted among the failures, with its type in the element, and the errors stay
    // at 0.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<testsuites name=\"main\" tests=\"4\" failures=\"2\" errors=\"0\" time=\"T\">\n"
        "  <testsuite name=\"math\" tests=\"2\" failures=\"1\" errors=\"0\" skipped=\"0\" "
        "time=\"T\">\n"
        "    <testcase name=\"adds\" classname=\"math\" time=\"T\"/>\n"
        "    <testcase name=\"compares\" classname=\"math\" time=\"T\" file=\"" __FILE__
        "\" line=\"" +
        line +
        "\">\n"
        "      <failure type=\"FAIL\" message=\"test_main.cpp:" +
        line + ": len == 3: got 4\">test_main.cpp:" + line + ": len == 3: got 4\nat " __FILE__ ":" +
        line +
        "</failure>\n"
        "    </testcase>\n"
        "  </testsuite>\n"
        "  <testsuite name=\"crash\" tests=\"1\" failures=\"1\" errors=\"0\" skipped=\"0\" "
        "time=\"T\">\n"
        "    <testcase name=\"segv\" classname=\"crash\" time=\"T\">\n"
        "      <failure type=\"SEGV\" message=\"killed by SIGSEGV\">killed by SIGSEGV</failure>\n"
        "    </testcase>\n"
        "  </testsuite>\n"
        "  <testsuite name=\"odd\" tests=\"1\" failures=\"0\" errors=\"0\" skipped=\"0\" "
        "time=\"T\">\n"
        "    <testcase name=\"hash # and\\nnewline &lt;&amp;&gt;\" classname=\"odd\" "
        "time=\"T\"/>\n"
        "  </testsuite>\n"
        "</testsuites>\n";
    EXPECT_EQ(text, expected);
    if (!have("xmllint")) {
        unlink(xml.c_str());
        ZQ_MISSING_TOOL("xmllint (libxml2-utils) is not installed: the JUnit file was checked "
                        "word for word only");
    }
    int status = 0;
    // xmllint gives its verdict on standard error, which run_tool merges into the text that is
    // searched for "validates".
    std::string verdict =
        run_tool("xmllint --noout --schema " + schema_path() + " " + xml, &status);
    EXPECT_EQ(status, 0) << verdict;
    EXPECT_NE(verdict.find("validates"), std::string::npos) << verdict;
    unlink(xml.c_str());
}

// ---- Interrupting a parallel run ----------------------------------------------

int g_pid_fd = -1; // where the waiting test reports the process it forked

QK_TEST(forks_then_waits) {
    usleep(1000 * 1000); // lets the quick tests of the run finish first, even under ASan
    // The forked process reports its own id and then waits, as does the test that forked it.
    // Neither ends by itself, so their end has to come from the interrupted runner.
    if (fork() == 0) {
        pid_t me = getpid();
        ssize_t n = write(g_pid_fd, &me, sizeof me);
        (void)n;
        for (;;)
            pause();
    }
    for (;;)
        pause();
}
void quick(t_suite *s) {
    QK_REGISTER(s, adds);
    suite_register(s, "adds_again", adds);
}
void waiting(t_suite *s) {
    QK_REGISTER(s, adds);
    QK_REGISTER(s, forks_then_waits)->timeout = 60000;
    QK_REGISTER(s, sleeps_20);
}
// Seven tests in all, two, three and two. forks_then_waits cannot finish, which leaves six as the
// most the report may count.
void stopped_run(t_qk *qk) {
    QK_ADD_SUITE(qk, quick);
    QK_ADD_SUITE(qk, waiting);
    QK_ADD_SUITE(qk, quick);
}

TEST(Main, AnInterruptedParallelRunReportsWhatFinishedAndExitsWith128PlusTheSignal) {
    int pids[2];
    ASSERT_EQ(pipe(pids), 0);
    int out = memfd_create("qk-stopped", 0);
    std::string tap = temp_path(".tap");
    std::string xml = temp_path(".xml");
    std::fflush(nullptr);
    pid_t runner = fork();
    if (runner == 0) {
        dup2(out, 1);
        // Set before qk_main starts, so that the workers and the test processes inherit the
        // descriptor's number along with the open pipe.
        g_pid_fd = pids[1];
        t_qk *qk = qk_create("stopped");
        stopped_run(qk);
        char *argv[] = {const_cast<char *>("prog"),
                        const_cast<char *>("-j"),
                        const_cast<char *>("2"),
                        const_cast<char *>("--no-color"),
                        const_cast<char *>("--tap"),
                        const_cast<char *>(tap.c_str()),
                        const_cast<char *>("--junit"),
                        const_cast<char *>(xml.c_str()),
                        nullptr};
        _exit(qk_main(qk, 8, argv));
    }
    // With this copy closed, the read below returns 0 if the runner and its tests die without
    // reporting an id, instead of waiting for good.
    close(pids[1]);
    pid_t forked = 0;
    // Blocks until the waiting test has forked its process, so the signal cannot arrive before
    // there is something to stop.
    ASSERT_EQ(read(pids[0], &forked, sizeof forked), static_cast<ssize_t>(sizeof forked));
    close(pids[0]);
    usleep(100 * 1000); // the last suite's quick tests finish meanwhile
    kill(runner, SIGTERM);
    int status = 0;
    waitpid(runner, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
        // Signal 0 sends nothing and just tells whether the process exists. A zombie still does,
        // so its state is read from /proc, where a Z follows the closing parenthesis of the name.
        // The 200 rounds of 5 ms allow about one second.
        gone = kill(forked, 0) != 0;
        if (!gone) {
            char path[64];
            std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(forked));
            std::string stat = read_file(path);
            gone = stat.find(") Z") != std::string::npos;
        }
        if (!gone) usleep(5000);
    }
#ifdef ZQ_TESTS_EMULATED
    // Under qemu-user the processes of an interrupted -j run are not reliably
    // reaped (as for the escaped processes of the hardening tests): the
    // guarantee checked here is the native one; the report is checked below.
    if (!gone) kill(forked, SIGKILL);
#else
    EXPECT_TRUE(gone) << "the waiting test's process survived";
    if (!gone) kill(forked, SIGKILL);
#endif
    std::string report = read_all(out);
    close(out);
    // Which tests finished before the signal depends on the machine's speed;
    // the report, its footer and the TAP file must agree on them.
    std::smatch totals;
    ASSERT_TRUE(std::regex_search(report, totals,
                                  std::regex(">>>> Result: ([0-9]+)/([0-9]+) test suites passed\\. "
                                             "([0-9]+)/([0-9]+) tests passed")))
        << report;
    // The tests that finished are passing ones, so passed and total must agree for the suites and
    // for the tests: the interrupted test may count as neither a pass nor a failure.
    EXPECT_EQ(totals[1], totals[2]) << report;
    EXPECT_EQ(totals[3], totals[4]) << report;
    int finished = std::stoi(totals[4]);
    EXPECT_GE(finished, 1);
    EXPECT_LE(finished, 6) << "the stopped test is not counted";
    EXPECT_NE(report.find(">>>> waiting.spec.c -------------- [Ok !] ."), std::string::npos)
        << "the interrupted suite's line: " << report;
    // Counts the dots that follow "[Ok !] ", which is seven characters long, in the suites' lines:
    // "[Ok !] .." adds 2. The sum must equal the number of tests in the footer.
    size_t marks = 0;
    for (size_t at = report.find("[Ok !] "); at != std::string::npos;
         at = report.find("[Ok !] ", at + 1))
        for (size_t i = at + 7; i < report.size() && report[i] == '.'; ++i)
            ++marks;
    EXPECT_EQ(marks, static_cast<size_t>(finished)) << report;
    std::string text = read_file(tap);
    // The plan names the tests that finished, not those registered, so the file agrees with the
    // lines it holds.
    EXPECT_EQ(text.rfind("TAP version 13\n1.." + std::to_string(finished) + "\n", 0), 0u) << text;
    // Each report says that the run is not complete.
    const std::string why = "interrupted by SIGTERM: the tests that had not finished are left out";
    EXPECT_NE(report.find("\n>>>> Interrupted by SIGTERM: the tests that had not finished are left "
                          "out.\n\n"),
              std::string::npos)
        << report;
    const std::string bail = "Bail out! " + why + "\n";
    // The length is checked first because the subtraction would wrap around for a text shorter
    // than the bail-out line. The comparison then wants that line at the very end.
    EXPECT_EQ(text.size() >= bail.size() ? text.substr(text.size() - bail.size()) : text, bail);
    std::string junit = read_file(xml);
    // The interruption is a test case of its own, in a suite named "(run)", and counts as an
    // error: with five finished tests the file says 6 tests, 0 failures and 1 error.
    EXPECT_NE(junit.find("<testsuites name=\"stopped\" tests=\"" + std::to_string(finished + 1) +
                         "\" failures=\"0\" errors=\"1\""),
              std::string::npos)
        << junit;
    EXPECT_NE(junit.find("    <testcase name=\"interrupted\" classname=\"(run)\" time=\"0.000\">\n"
                         "      <error type=\"SIGTERM\" message=\"" +
                         why + "\"/>\n    </testcase>\n  </testsuite>\n</testsuites>\n"),
              std::string::npos)
        << junit;
    if (have("xmllint")) {
        int status = 0;
        std::string verdict =
            run_tool("xmllint --noout --schema " + schema_path() + " " + xml, &status);
        EXPECT_EQ(status, 0) << verdict;
    }
    if (have("prove")) {
        int status = 0;
        std::string verdict = run_tool("prove -e cat " + tap, &status);
        // The tests in the file passed, so it is the bail-out line that must keep prove from
        // accepting the run.
        EXPECT_NE(status, 0) << verdict;
        EXPECT_NE(verdict.find("Bailout"), std::string::npos) << verdict;
    }
    unlink(tap.c_str());
    unlink(xml.c_str());
}

// The tests of passing succeed and would give status 0, so the 1 comes from the report that could
// not be written.
TEST(Main, AnUnwritableReportFileFailsTheRun) {
    Outcome o = run_main(passing, {"--tap", "/nonexistent-dir/x.tap"});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("cannot write /nonexistent-dir/x.tap"), std::string::npos) << o.err;
}

} // namespace
