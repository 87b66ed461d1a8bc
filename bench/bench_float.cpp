// %f and %Lf: zq_printf against the C library's fastest road that, like
// zq_printf, has written everything when it returns: snprintf into a buffer
// followed by one write(2). Both write to descriptor 1, which points at
// /dev/null during the run; the report goes to the original stdout.
//
// Workloads (4096 values each, drawn once from a fixed seed):
//   Small     %f    of doubles log-uniform in [1e-10, 1e10]
//   Unit17    %.17f of doubles uniform in [0, 1)
//   Sixty     %.60f of doubles log-uniform in [1e-10, 1e10]
//   LongD     %Lf   of long doubles log-uniform in [1e-10, 1e10]
//   Huge      %f    of doubles in [1e299, 1e301]
//   Subnormal %.1074f of random subnormal doubles
//   Tiny5000  %.5000f of doubles in [1e-301, 1e-299]
#include "zq_printf.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kValues = 4096;

template <class T, class Draw> std::vector<T> values(uint64_t seed, Draw draw) {
    std::mt19937_64 rng(seed);
    std::vector<T> v(kValues);
    for (T &x : v) x = draw(rng);
    return v;
}

double log_uniform(std::mt19937_64 &rng, double lo, double hi) {
    std::uniform_real_distribution<double> e(std::log10(lo), std::log10(hi));
    return std::pow(10.0, e(rng));
}

const std::vector<double> &small_values() {
    static const auto v = values<double>(1, [](auto &r) { return log_uniform(r, 1e-10, 1e10); });
    return v;
}
const std::vector<double> &unit_values() {
    static const auto v = values<double>(2, [](auto &r) {
        return std::uniform_real_distribution<double>(0, 1)(r);
    });
    return v;
}
const std::vector<long double> &long_values() {
    static const auto v = values<long double>(3, [](auto &r) {
        long double x = log_uniform(r, 1e-10, 1e10);
        return x * (1 + std::ldexp(static_cast<long double>(r() >> 11), -80)); // 64 bits used
    });
    return v;
}
const std::vector<double> &huge_values() {
    static const auto v = values<double>(4, [](auto &r) { return log_uniform(r, 1e299, 1e301); });
    return v;
}
const std::vector<double> &subnormal_values() {
    static const auto v = values<double>(5, [](auto &r) {
        uint64_t bits = (r() >> 12) | 1;
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    });
    return v;
}
const std::vector<double> &tiny_values() {
    static const auto v = values<double>(6, [](auto &r) { return log_uniform(r, 1e-301, 1e-299); });
    return v;
}

template <class T> void run_zq(benchmark::State &state, const char *fmt, const std::vector<T> &v) {
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zq_printf(fmt, v[i]));
        i = (i + 1) % v.size();
    }
}

template <class T> void run_libc(benchmark::State &state, const char *fmt, const std::vector<T> &v) {
    static char buf[16384];
    size_t i = 0;
    for (auto _ : state) {
        int n = std::snprintf(buf, sizeof buf, fmt, v[i]);
        benchmark::DoNotOptimize(::write(1, buf, static_cast<size_t>(n)));
        i = (i + 1) % v.size();
    }
}

#define ZQ_PAIR(name, fmt, source)                                                                \
    void BM_##name##_zq(benchmark::State &s) { run_zq(s, fmt, source()); }                        \
    void BM_##name##_libc(benchmark::State &s) { run_libc(s, fmt, source()); }                    \
    BENCHMARK(BM_##name##_zq);                                                                    \
    BENCHMARK(BM_##name##_libc)

ZQ_PAIR(Small, "%f", small_values);
ZQ_PAIR(Unit17, "%.17f", unit_values);
ZQ_PAIR(Sixty, "%.60f", small_values);
ZQ_PAIR(LongD, "%Lf", long_values);
ZQ_PAIR(Huge, "%f", huge_values);
ZQ_PAIR(Subnormal, "%.1074f", subnormal_values);
ZQ_PAIR(Tiny5000, "%.5000f", tiny_values);

} // namespace

int main(int argc, char **argv) {
    // Report to the original stdout; the conversions write to /dev/null.
    std::fflush(stdout);
    int report_fd = ::dup(1);
    int null_fd = ::open("/dev/null", O_WRONLY);
    if (report_fd < 0 || null_fd < 0 || ::dup2(null_fd, 1) < 0) return 1;
    ::close(null_fd);
    std::ofstream report("/dev/fd/" + std::to_string(report_fd));

    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&report);
    reporter.SetErrorStream(&report);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
