// SPDX-License-Identifier: MIT
// Internal to libqk: one run of a root record, as qk_exec and qk_main do it.
#pragma once

#include "qk.h"
#include "qk_report.hpp"
#include "test/test_run.hpp"

#include <cstdio>

namespace qk {

struct Settings {
    Options runner;
    const Palette *palette = &kColours;
    // qk_main's report: each suite's line is followed by every failed test
    // with its whole first failure; `verbose` adds the place and every
    // later failure. Off, the report is qk_exec's.
    bool each_failure = false;
    bool verbose = false;    // also each test's time under its suite's line
    size_t durations = 0;    // --durations N: the N slowest tests after the footer
    size_t unregistered = 0; // QK_TEST functions never registered: a line after the footer
};

// Registers every suite of `qk`, then names on `err`, one line each, the
// program's QK_TEST functions that no test or fixture of `qk` uses; returns
// how many there are.
size_t warn_unregistered(t_qk *qk, const char *program, std::FILE *err);

// Prints the report while running every suite. The result is 0 when every
// suite passed, 1 otherwise, or 128 + the signal number when SIGINT, SIGTERM
// or SIGHUP stopped the run: the running tests were then killed, and the
// report shows the tests that finished (later suites are dropped from the
// root record).
int run_report(t_qk *qk, const Settings &settings);

// The road every run takes for one suite: its registration, its once-per-
// suite set-up, its tests, its teardown and its line (with what follows the
// line). False when a stop signal cut the suite short (its tests without a
// result are then dropped). run_report, qk_exec_suites and suite_exec all
// come this way.
bool run_and_print_suite(Runner &runner, t_suite *suite, const Settings &settings);
// Every suite in order with one runner, without the header and footer.
void run_suites(t_qk *qk, const Settings &settings);

// Machine-readable reports of a finished run (false, errno set, when the
// file cannot be written): TAP version 13 and JUnit XML, each failure with
// its whole text, its place and the test's duration.
// After a run that signal `stopped_by` interrupted (0: none), TAP ends with
// "Bail out!" and JUnit has an error case that says so.
bool write_tap(t_qk *qk, const char *path, int stopped_by = 0);
bool write_junit(t_qk *qk, const char *path, int stopped_by = 0);
// JSON: the program, the totals, whether a signal interrupted the run, and
// each suite's tests with their result, type, texts, place and duration.
bool write_json(t_qk *qk, const char *path, int stopped_by = 0);

// With -v: each test's time under its suite's line, "    [   0.352 ms] name".
void print_times(t_suite *suite);
// With --durations N: the `count` slowest tests of the run, slowest first.
void print_slowest(t_qk *qk, const Palette &pal, size_t count);

} // namespace qk
