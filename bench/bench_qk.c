/* SPDX-License-Identifier: MIT
 * What libqk's isolation costs, against the least a fork-per-test runner
 * can do, measured in one process so both pay the same fork price:
 *
 *   bare loop   fork; the child writes one result byte to a pipe and
 *               _exits; the parent reads it and waitpids
 *   qk serial   qk_main over N tests whose body is one passing assertion,
 *               report to /dev/null
 *   qk -j 8     1,000 tests that each sleep 10 ms, with -j 8 (wall time),
 *               next to the bare loop keeping 8 such children running;
 *               N trivial tests with -j 8, next to the serial run and to
 *               the bare loop split over 8 processes forking at once (what
 *               the machine gives a fork-per-test runner: forks in parallel
 *               scale only as far as the kernel and the hypervisor let them)
 *   printer     one test printing 50 MB in lines of 1,000 bytes under
 *               qk_main (its output captured, kept to the output limit),
 *               next to a bare fork whose child prints the same through
 *               stdio to /dev/null
 *
 * Each round runs every measure, in an order that turns from round to round,
 * and the medians are reported, so a slow spell of the machine does not land
 * on one side only.
 * Prints a Markdown section (scripts/bench_qk.sh appends it to BENCHMARKS.md).
 *
 *   bench_qk [tests per round] [rounds]
 */
#define _POSIX_C_SOURCE 200809L

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "qk.h"

static double now_s(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

static int cmp_double(const void *a, const void *b) {
    double x = *(const double *)a, y = *(const double *)b;
    return x < y ? -1 : x > y;
}

static double median(double *v, int n) {
    qsort(v, (size_t)n, sizeof v[0], cmp_double);
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

/* Seconds per iteration of the bare fork + pipe + waitpid loop. */
static double bare_loop(int n) {
    double start = now_s();
    for (int i = 0; i < n; ++i) {
        int fds[2];
        if (pipe(fds) != 0) exit(3);
        pid_t pid = fork();
        if (pid < 0) exit(3);
        if (pid == 0) {
            char ok = 1;
            ssize_t w = write(fds[1], &ok, 1);
            _exit(w == 1 ? 0 : 1);
        }
        close(fds[1]);
        char got = 0;
        ssize_t r = read(fds[0], &got, 1);
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (r != 1 || !WIFEXITED(status)) exit(3);
    }
    return (now_s() - start) / n;
}

/* Seconds per child of the bare loop split over `procs` processes that
 * fork at once, each its share of `n`. */
static double bare_loop_split(int n, int procs) {
    double start = now_s();
    for (int p = 0; p < procs; ++p) {
        pid_t pid = fork();
        if (pid < 0) exit(3);
        if (pid == 0) {
            bare_loop(n / procs + (p < n % procs));
            _exit(0);
        }
    }
    int failed = 0, status = 0;
    while (wait(&status) > 0)
        failed |= !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    if (failed) exit(3);
    return (now_s() - start) / n;
}

/* Wall time of `n` children that each sleep 10 ms, `jobs` at a time, each
 * with its pipe and waitpid as in bare_loop: the floor for a parallel run. */
static double bare_parallel(int n, int jobs) {
    pid_t pids[64];
    int fds[64];
    int running = 0, started = 0;
    double start = now_s();
    while (started < n || running > 0) {
        while (running < jobs && started < n) {
            int p[2];
            if (pipe(p) != 0) exit(3);
            pid_t pid = fork();
            if (pid < 0) exit(3);
            if (pid == 0) {
                struct timespec ten_ms = {0, 10 * 1000 * 1000};
                nanosleep(&ten_ms, NULL);
                char ok = 1;
                ssize_t w = write(p[1], &ok, 1);
                _exit(w == 1 ? 0 : 1);
            }
            close(p[1]);
            pids[running] = pid;
            fds[running++] = p[0];
            ++started;
        }
        int status = 0;
        pid_t done = waitpid(-1, &status, 0);
        for (int i = 0; i < running; ++i) {
            if (pids[i] != done) continue;
            char got = 0;
            if (read(fds[i], &got, 1) != 1) exit(3);
            close(fds[i]);
            pids[i] = pids[--running];
            fds[i] = fds[running];
            break;
        }
    }
    return now_s() - start;
}

/* 50 MB in lines of 1,000 bytes, through stdio. */
enum { kPrintedLines = 50 * 1000 };
static void print_50mb(void) {
    char line[1001];
    memset(line, 'x', 999);
    line[999] = '\n';
    line[1000] = '\0';
    for (int i = 0; i < kPrintedLines; ++i)
        fputs(line, stdout);
    fflush(stdout);
}

/* Wall time of a fork whose child prints the 50 MB to /dev/null, fully
 * buffered as a program's stdout on a file is, and the parent's waitpid. */
static double bare_printer(void) {
    fflush(NULL);
    double start = now_s();
    pid_t pid = fork();
    if (pid < 0) exit(3);
    if (pid == 0) {
        int null_fd = open("/dev/null", O_WRONLY);
        if (null_fd < 0 || dup2(null_fd, 1) != 1) _exit(1);
        setvbuf(stdout, NULL, _IOFBF, BUFSIZ);
        print_50mb();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) exit(3);
    return now_s() - start;
}

static QK_TEST(prints_50mb) {
    print_50mb();
}

static QK_TEST(trivial) {
    QK_ASSERT(test != NULL);
}

static QK_TEST(sleeps_10ms) {
    struct timespec ten_ms = {0, 10 * 1000 * 1000};
    nanosleep(&ten_ms, NULL);
}

static void trivial_suite(t_suite *suite, void *user) {
    int n = *(const int *)user;
    char name[32];
    for (int i = 0; i < n; ++i) { /* names are unique in a suite */
        snprintf(name, sizeof name, "trivial_%d", i);
        suite_register(suite, name, trivial);
    }
}

static void sleeping_suite(t_suite *suite, void *user) {
    (void)user;
    char name[32];
    for (int i = 0; i < 100; ++i) {
        snprintf(name, sizeof name, "sleeps_10ms_%d", i);
        suite_register(suite, name, sleeps_10ms);
    }
}

/* Runs qk_main with the report on /dev/null; returns the wall time. */
static double run_qk(t_qk *qk, int argc, char **argv) {
    fflush(stdout);
    int saved = dup(1);
    int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    close(null_fd);
    double start = now_s();
    int result = qk_main(qk, argc, argv);
    fflush(stdout);
    double wall = now_s() - start;
    dup2(saved, 1);
    close(saved);
    if (result != 0) {
        fprintf(stderr, "bench_qk: the benchmark's tests failed (%d)\n", result);
        exit(3);
    }
    return wall;
}

static double qk_serial(int n) {
    t_qk *qk = (qk_create)("bench"); /* each root runs part of the tests */
    if (qk == NULL) exit(3);
    qk_add_suite_with(qk, "trivial", trivial_suite, &n);
    char *argv[] = {"bench_qk", NULL};
    double wall = run_qk(qk, 1, argv);
    qk_del(qk);
    return wall / n;
}

/* The whole run of n trivial tests with `-j jobs`; the wall time. */
static double qk_trivial_jobs(int n, const char *jobs) {
    t_qk *qk = (qk_create)("bench"); /* each root runs part of the tests */
    if (qk == NULL) exit(3);
    qk_add_suite_with(qk, "trivial", trivial_suite, &n);
    char *argv[] = {"bench_qk", "-j", (char *)jobs, NULL};
    double wall = run_qk(qk, 3, argv);
    qk_del(qk);
    return wall;
}

static double qk_sleepers(const char *jobs) {
    t_qk *qk = (qk_create)("bench"); /* each root runs part of the tests */
    if (qk == NULL) exit(3);
    for (int i = 0; i < 10; ++i)
        qk_add_suite_with(qk, "sleepers", sleeping_suite, NULL);
    char *argv[] = {"bench_qk", "-j", (char *)jobs, NULL};
    double wall = run_qk(qk, 3, argv);
    qk_del(qk);
    return wall;
}

/* The whole run of one test printing 50 MB; the wall time. */
static double qk_printer(void) {
    t_qk *qk = (qk_create)("bench"); /* each root runs part of the tests */
    if (qk == NULL) exit(3);
    t_suite *suite = qk_add_suite(qk, "printer", NULL);
    if (suite == NULL) exit(3);
    suite->registered = 1;
    suite_register(suite, "prints_50mb", prints_50mb);
    char *argv[] = {"bench_qk", NULL};
    double wall = run_qk(qk, 1, argv);
    qk_del(qk);
    return wall;
}

int main(int argc, char **argv) {
    int n = argc > 1 ? atoi(argv[1]) : 2000;
    int rounds = argc > 2 ? atoi(argv[2]) : 7;
    if (n < 1 || rounds < 1 || rounds > 64) {
        fprintf(stderr, "usage: bench_qk [tests per round] [rounds (1-64)]\n");
        return 2;
    }
    double bare[64], serial[64], ratio[64], split[64], split_ratio[64];
    double trivial_parallel[64], trivial_ratio[64], trivial_floor[64];
    double sleepers_floor[64], sleepers[64], sleepers_ratio[64];
    double printer_floor[64], printer[64], printer_ratio[64];
    bare_loop(n / 10 + 1); /* warm up */
    qk_serial(n / 10 + 1);
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < 8; ++k) {
            switch ((r + k) % 8) {
            case 6:
                printer_floor[r] = bare_printer();
                break;
            case 7:
                printer[r] = qk_printer();
                break;
            case 0:
                bare[r] = bare_loop(n);
                break;
            case 1:
                serial[r] = qk_serial(n);
                break;
            case 2:
                trivial_parallel[r] = qk_trivial_jobs(n, "8");
                break;
            case 3:
                split[r] = bare_loop_split(n, 8);
                break;
            case 4:
                sleepers_floor[r] = bare_parallel(1000, 8);
                break;
            default:
                sleepers[r] = qk_sleepers("8");
                break;
            }
        }
        ratio[r] = serial[r] / bare[r];
        split_ratio[r] = split[r] / bare[r];
        trivial_ratio[r] = trivial_parallel[r] / (serial[r] * n);
        trivial_floor[r] = trivial_parallel[r] / (split[r] * n);
        sleepers_ratio[r] = sleepers[r] / sleepers_floor[r];
        printer_ratio[r] = printer[r] / printer_floor[r];
    }
    double b = median(bare, rounds), s = median(serial, rounds), q = median(ratio, rounds);

    printf("## libqk: the cost of a test\n\n");
    printf("`bench/bench_qk.c`, %d rounds of %d tests, medians; the bare loop and libqk run in "
           "the same process, in turns.\n\n",
           rounds, n);
    printf("| Measure | Figure | Target |\n|---|---|---|\n");
    printf("| bare loop: fork + pipe + waitpid | %.1f us per iteration | |\n", b * 1e6);
    printf("| libqk serial, one passing assertion per test | %.1f us per test | |\n", s * 1e6);
    printf("| ratio libqk / bare loop (median of rounds) | %.2f | at most 1.2 |\n", q);
    printf("| bare loop: 1,000 children sleeping 10 ms, 8 at a time | %.2f s wall | |\n",
           median(sleepers_floor, rounds));
    printf("| libqk: 1,000 tests sleeping 10 ms, `-j 8` | %.2f s wall | |\n",
           median(sleepers, rounds));
    printf("| ratio libqk `-j 8` / bare parallel loop (median of rounds) | %.2f | at most 1.1 |\n",
           median(sleepers_ratio, rounds));
    printf("| libqk: %d trivial tests, `-j 8` | %.3f s wall | |\n", n,
           median(trivial_parallel, rounds));
    printf("| ratio `-j 8` / serial, trivial tests (median of rounds) | %.2f | at most 0.35 |\n",
           median(trivial_ratio, rounds));
    printf("| bare loop split over 8 processes forking at once | %.1f us per child | |\n",
           median(split, rounds) * 1e6);
    printf("| ratio bare loop over 8 processes / bare loop (median of rounds) | %.2f | |\n",
           median(split_ratio, rounds));
    printf("| ratio libqk `-j 8` / bare loop over 8 processes, trivial tests | %.2f | |\n",
           median(trivial_floor, rounds));
    printf("| bare fork printing 50 MB to /dev/null | %.3f s wall | |\n",
           median(printer_floor, rounds));
    printf("| libqk: one test printing 50 MB, output captured | %.3f s wall | |\n",
           median(printer, rounds));
    printf("| ratio libqk / bare fork, 50 MB printer (median of rounds) | %.2f | at most 3 |\n\n",
           median(printer_ratio, rounds));
    return 0;
}
