// SPDX-License-Identifier: MIT
// Runs every workload with standard output on /dev/null; the report goes to
// the descriptor that standard output was on when the program started.
#include "bench_support.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>

namespace zqbench {
namespace {
std::vector<void (*)()> &registry() {
    static std::vector<void (*)()> fns;
    return fns;
}
} // namespace
Registrar::Registrar(void (*fn)()) {
    registry().push_back(fn);
}
void register_all() {
    for (auto fn : registry())
        fn();
}
} // namespace zqbench

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    zqbench::register_all();

    std::fflush(stdout);
    int report_fd = dup(1);
    int null_fd = open("/dev/null", O_WRONLY);
    if (report_fd < 0 || null_fd < 0) return 1;
    dup2(null_fd, 1);
    close(null_fd);
    static char stdout_buf[1 << 16];
    std::setvbuf(stdout, stdout_buf, _IOFBF, sizeof stdout_buf);

    std::ofstream report("/proc/self/fd/" + std::to_string(report_fd));
    benchmark::ConsoleReporter console;
    console.SetOutputStream(&report);
    console.SetErrorStream(&report);
    benchmark::RunSpecifiedBenchmarks(&console);
    benchmark::Shutdown();
    return 0;
}
