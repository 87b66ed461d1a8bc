// SPDX-License-Identifier: MIT
// qk_exec and qk_exec_suites: the whole run: header, every suite in order,
// footer. The result is 1 when any suite failed and 0 otherwise, fit to be a
// program's exit status.
//
// SIGINT, SIGTERM or SIGHUP during the run stop it: the running test's
// processes are killed, the report shows the lines and the footer for what
// finished, and the program exits with 128 + the signal number.
#include "qk.h"
#include "qk/qk_run.hpp"

#include <cstdio>
#include <cstdlib>

extern "C" {

void qk_exec_suites(t_qk *qk) {
    if (qk == nullptr) return;
    qk::run_suites(qk, qk::Settings{});
}

int qk_exec(t_qk *qk) {
    if (qk == nullptr) return 1;
    qk::Settings settings;
    settings.runner.forward_signals = true;
    int result = qk::run_report(qk, settings);
    if (result > 1) std::exit(result);
    return result;
}

} // extern "C"
