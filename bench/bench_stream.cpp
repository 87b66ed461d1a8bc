// SPDX-License-Identifier: MIT
// A program's log: 1,000,000 short lines into a file, one benchmark
// iteration each, through a stdio stream (fprintf, zq_fprintf) and, for
// comparison, zq_dprintf's one write per line into the same file.
#include "bench_support.hpp"

#include <cstdio>
#include <unistd.h>

namespace zqbench {
namespace {

// Every printer here writes the same lines into the one temporary file that stream_file() keeps
// open. Each timed iteration empties that file, prints all lines and flushes, so the cost of
// draining the buffer is part of the result. register_lines wraps each printer in a callable that
// takes the stream and the line number, which lets lines() drive them all alike.
constexpr int kLines = 1000000;
const char *const kLineFormat = "%s %6d: %s=%u\n";
const char *const kNames[] = {"open", "read", "seek", "write", "close", "stat", "poll", "wait"};

template <class Print> void lines(benchmark::State &state, Print print) {
    FILE *f = stream_file();
    if (f == nullptr) {
        state.SkipWithError("no temporary file");
        return;
    }
    for (auto _ : state) {
        // Truncation leaves the file offset alone, so the rewind comes first: it writes out what
        // is still buffered and returns to byte 0. Without it the next lines would start beyond
        // the new end and leave a hole.
        std::rewind(f);
        if (ftruncate(fileno(f), 0) != 0) state.SkipWithError("ftruncate failed");
        for (int k = 0; k < kLines; ++k)
            benchmark::DoNotOptimize(print(f, k));
        std::fflush(f);
    }
}

void register_lines() {
    const std::string base = "1000000 short lines";
    benchmark::RegisterBenchmark((base + "/zq_fprintf file").c_str(), [](benchmark::State &s) {
        lines(s, [](FILE *f, int k) {
            // The mask cycles through the eight names: k = 9 picks index 1 and prints "log      9:
            // read=63".
            return zq_fprintf(f, kLineFormat, "log", k, kNames[k & 7], static_cast<unsigned>(k) * 7u);
        });
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((base + "/fprintf file").c_str(), [](benchmark::State &s) {
        lines(s, [](FILE *f, int k) {
            return std::fprintf(f, kLineFormat, "log", k, kNames[k & 7], static_cast<unsigned>(k) * 7u);
        });
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((base + "/zq_dprintf file").c_str(), [](benchmark::State &s) {
        lines(s, [](FILE *f, int k) {
            // This bypasses the stream's buffer, which the rewind has left empty, so the lines
            // start at offset 0.
            return zq_dprintf(fileno(f), kLineFormat, "log", k, kNames[k & 7],
                              static_cast<unsigned>(k) * 7u);
        });
    })->Unit(benchmark::kMillisecond);
}

const Registrar registrar(register_lines);

} // namespace
} // namespace zqbench
