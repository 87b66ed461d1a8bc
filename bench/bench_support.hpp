// SPDX-License-Identifier: MIT
// Shared machinery of the benchmarks: the four printers every workload runs
// through, and counters of what zq_printf did (bytes, write calls, heap).
//
//   zq        zq_printf
//   snprintf  snprintf into a buffer, then one write(2): the C library's
//             fastest road that has written everything before it returns
//   dprintf   dprintf(1, ...)
//   printf    printf to a fully buffered stdout (buffering across calls)
//
// and, into a file through a stdio stream, zq_fprintf against fprintf.
//
// Standard output goes to /dev/null while the benchmarks run.
#pragma once

#include "zq_printf.h"

#include <benchmark/benchmark.h>

#include <chrono>

#include <cstdint>
#include <cstdio>
#include <random>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace zqbench {

// Counters kept by the link-time wrappers of write and malloc (bench_wrap.cpp).
struct IoStats {
    uint64_t writes = 0;
    uint64_t bytes = 0;
    int64_t heap_now = 0;
    int64_t heap_peak = 0;
    bool sink = false; // write(2) from our code counts and returns, no system call
};
IoStats &io_stats();

constexpr size_t kInputs = 1024; // fixed, seeded inputs cycled through

template <class... A> using Inputs = std::vector<std::tuple<A...>>;

inline std::mt19937_64 rng(uint64_t seed) {
    return std::mt19937_64(seed);
}

// Runs one printer over the inputs; `print` gets the format and one tuple.
template <class... A, class Print>
void run(benchmark::State &state, const char *fmt, const Inputs<A...> &in, Print print) {
    size_t k = 0;
    for (auto _ : state) {
        int n = std::apply([&](const A &...a) { return print(fmt, a...); }, in[k]);
        benchmark::DoNotOptimize(n);
        if (++k == in.size()) k = 0;
    }
}

template <class... A> void bm_zq(benchmark::State &state, const char *fmt, const Inputs<A...> *in) {
    IoStats before = io_stats();
    io_stats().heap_peak = io_stats().heap_now;
    run(state, fmt, *in, [](const char *f, const A &...a) { return zq_printf(f, a...); });
    const IoStats &after = io_stats();
    double calls = static_cast<double>(state.iterations());
    state.counters["writes/call"] = static_cast<double>(after.writes - before.writes) / calls;
    state.counters["bytes/call"] = static_cast<double>(after.bytes - before.bytes) / calls;
    state.counters["peak_heap"] = static_cast<double>(after.heap_peak - before.heap_now);
}

template <class... A>
void bm_snprintf_write(benchmark::State &state, const char *fmt, const Inputs<A...> *in) {
    std::vector<char> buf(1 << 16);
    run(state, fmt, *in, [&](const char *f, const A &...a) {
        int n = std::snprintf(buf.data(), buf.size(), f, a...);
        if (n >= static_cast<int>(buf.size())) {
            buf.resize(static_cast<size_t>(n) + 1);
            n = std::snprintf(buf.data(), buf.size(), f, a...);
        }
        return static_cast<int>(::write(1, buf.data(), static_cast<size_t>(n)));
    });
}

template <class... A>
void bm_dprintf(benchmark::State &state, const char *fmt, const Inputs<A...> *in) {
    run(state, fmt, *in, [](const char *f, const A &...a) { return ::dprintf(1, f, a...); });
}

template <class... A>
void bm_printf(benchmark::State &state, const char *fmt, const Inputs<A...> *in) {
    run(state, fmt, *in, [](const char *f, const A &...a) { return std::printf(f, a...); });
    std::fflush(stdout);
}

// The stream that the file printers write to: a temporary file with the
// C library's default buffering, opened once.
inline FILE *stream_file() {
    static FILE *f = std::tmpfile();
    return f;
}

// Runs a printer into stream_file(); the file goes back to its start every
// kInputs calls (a flush and a seek, the same for both printers), so it
// stays small and in the page cache.
template <class... A, class Print>
void run_into_file(benchmark::State &state, const char *fmt, const Inputs<A...> &in, Print print) {
    FILE *f = stream_file();
    if (f == nullptr) {
        state.SkipWithError("no temporary file");
        return;
    }
    std::rewind(f);
    size_t k = 0;
    for (auto _ : state) {
        int n = std::apply([&](const A &...a) { return print(f, fmt, a...); }, in[k]);
        benchmark::DoNotOptimize(n);
        if (++k == in.size()) {
            k = 0;
            std::rewind(f);
        }
    }
    std::fflush(f);
}

template <class... A>
void bm_zq_fprintf(benchmark::State &state, const char *fmt, const Inputs<A...> *in) {
    run_into_file(state, fmt, *in,
                  [](FILE *f, const char *s, const A &...a) { return zq_fprintf(f, s, a...); });
}

template <class... A>
void bm_fprintf(benchmark::State &state, const char *fmt, const Inputs<A...> *in) {
    run_into_file(state, fmt, *in,
                  [](FILE *f, const char *s, const A &...a) { return std::fprintf(f, s, a...); });
}

// The same two printers with write(2) replaced by a counting sink: the cost of
// the formatting alone, free of the system call's noise.
template <class... A>
void bm_zq_sink(benchmark::State &state, const char *fmt, const Inputs<A...> *in) {
    io_stats().sink = true;
    bm_zq(state, fmt, in);
    io_stats().sink = false;
}

template <class... A>
void bm_snprintf_sink(benchmark::State &state, const char *fmt, const Inputs<A...> *in) {
    io_stats().sink = true;
    bm_snprintf_write(state, fmt, in);
    io_stats().sink = false;
}

// zq_printf and snprintf + write call by call in turn, each call timed with
// the cycle counter: both printers meet the same moments of the machine, so
// their ratio holds even when the cost of write(2) drifts during the run.
inline uint64_t cycles() {
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_ia32_rdtsc();
#else
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

template <class... A>
void bm_paired(benchmark::State &state, const char *fmt, const Inputs<A...> *in) {
    std::vector<char> buf(1 << 16);
    uint64_t zq_cycles = 0, libc_cycles = 0;
    size_t k = 0;
    bool zq_first = true; // the order alternates, so neither printer always goes first
    auto run_zq = [&](const std::tuple<A...> &args) {
        return std::apply([&](const A &...v) { return zq_printf(fmt, v...); }, args);
    };
    auto run_libc = [&](const std::tuple<A...> &args) {
        return std::apply(
            [&](const A &...v) {
                int n = std::snprintf(buf.data(), buf.size(), fmt, v...);
                if (n >= static_cast<int>(buf.size())) return -1;
                return static_cast<int>(::write(1, buf.data(), static_cast<size_t>(n)));
            },
            args);
    };
    for (auto _ : state) {
        const auto &args = (*in)[k];
        if (++k == in->size()) k = 0;
        uint64_t t0 = cycles();
        int a = zq_first ? run_zq(args) : run_libc(args);
        uint64_t t1 = cycles();
        int b = zq_first ? run_libc(args) : run_zq(args);
        uint64_t t2 = cycles();
        benchmark::DoNotOptimize(a + b);
        zq_cycles += zq_first ? t1 - t0 : t2 - t1;
        libc_cycles += zq_first ? t2 - t1 : t1 - t0;
        zq_first = !zq_first;
    }
    state.counters["paired_ratio"] =
        static_cast<double>(zq_cycles) / static_cast<double>(libc_cycles);
}

// Registers the printers of one workload under "name/printer".
template <class... A> void add_workload(const char *name, const char *fmt, const Inputs<A...> *in) {
    std::string base = name;
    benchmark::RegisterBenchmark((base + "/zq").c_str(), bm_zq<A...>, fmt, in);
    benchmark::RegisterBenchmark((base + "/snprintf+write").c_str(), bm_snprintf_write<A...>, fmt,
                                 in);
    benchmark::RegisterBenchmark((base + "/dprintf").c_str(), bm_dprintf<A...>, fmt, in);
    benchmark::RegisterBenchmark((base + "/printf").c_str(), bm_printf<A...>, fmt, in);
    benchmark::RegisterBenchmark((base + "/paired").c_str(), bm_paired<A...>, fmt, in);
    benchmark::RegisterBenchmark((base + "/zq_fprintf file").c_str(), bm_zq_fprintf<A...>, fmt,
                                 in);
    benchmark::RegisterBenchmark((base + "/fprintf file").c_str(), bm_fprintf<A...>, fmt, in);
    benchmark::RegisterBenchmark((base + "/zq sink").c_str(), bm_zq_sink<A...>, fmt, in);
    benchmark::RegisterBenchmark((base + "/snprintf sink").c_str(), bm_snprintf_sink<A...>, fmt,
                                 in);
}

// Each source file registers its workloads through one of these.
struct Registrar {
    explicit Registrar(void (*fn)());
};
void register_all();

} // namespace zqbench
