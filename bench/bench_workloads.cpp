// The workloads: fixed, seeded inputs, each run through the four printers.
#include "bench_support.hpp"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

namespace zqbench {
namespace {

template <class T, class Gen> Inputs<T> make(uint64_t seed, Gen gen) {
    auto r = rng(seed);
    Inputs<T> in;
    for (size_t k = 0; k < kInputs; ++k)
        in.emplace_back(gen(r));
    return in;
}

double uniform(std::mt19937_64 &r, double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(r);
}

// Log-uniform magnitudes between lo and hi, either sign.
double log_uniform(std::mt19937_64 &r, double lo, double hi) {
    double v = std::exp(uniform(r, std::log(lo), std::log(hi)));
    return (r() & 1) ? -v : v;
}

const char *const kWords[] = {"", "a", "zq", "abc", "hello", "printf", "exactness", "x"};

void register_workloads() {
    static const auto ints = make<int>(1, [](auto &r) { return static_cast<int>(r()); });
    add_workload("int %d", "%d", &ints);

    static const auto strings = [] {
        auto r = rng(2);
        Inputs<const char *, const char *, const char *> in;
        for (size_t k = 0; k < kInputs; ++k)
            in.emplace_back(kWords[r() % 8], kWords[r() % 8], kWords[r() % 8]);
        return in;
    }();
    add_workload("strings", "%s|%5s|%-10.3s", &strings);

    static const auto mixed = [] {
        auto r = rng(3);
        Inputs<int, unsigned, unsigned, unsigned, int, void *, const char *> in;
        for (size_t k = 0; k < kInputs; ++k)
            in.emplace_back(
                static_cast<int>(r()), static_cast<unsigned>(r()), static_cast<unsigned>(r()),
                static_cast<unsigned>(r()), static_cast<int>('a' + r() % 26),
                reinterpret_cast<void *>(static_cast<uintptr_t>(r() >> 16)), kWords[r() % 8]);
        return in;
    }();
    add_workload("mixed line", "%d %x %o %u %c %p %s\n", &mixed);

    static const auto doubles =
        make<double>(4, [](auto &r) { return log_uniform(r, 1e-10, 1e10); });
    add_workload("double %f", "%f", &doubles);

    static const auto unit = make<double>(5, [](auto &r) { return uniform(r, 0.0, 1.0); });
    add_workload("double %.17f", "%.17f", &unit);
    add_workload("double %.60f", "%.60f", &unit);

    static const auto huge = make<double>(6, [](auto &r) { return log_uniform(r, 1e299, 1e301); });
    add_workload("double %f near 1e300", "%f", &huge);

    static const auto subnormals = make<double>(7, [](auto &r) {
        uint64_t bits = (r() & 0x000FFFFFFFFFFFFFull) | 1;
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    });
    add_workload("subnormal %.1074f", "%.1074f", &subnormals);

    static const auto longs = make<long double>(8, [](auto &r) {
        return static_cast<long double>(log_uniform(r, 1e-10, 1e10)) *
               (1.0L + static_cast<long double>(r() >> 11) * 0x1p-53L * 0x1p-11L);
    });
    add_workload("long double %Lf", "%Lf", &longs);
    add_workload("long double %.30Lf", "%.30Lf", &longs);

    static const Inputs<double> tiny(kInputs, std::tuple<double>(1e-300));
    add_workload("1e-300 %.5000f", "%.5000f", &tiny);

    static const auto padded = make<int>(9, [](auto &r) { return static_cast<int>(r() % 1000); });
    add_workload("wide %20000d", "%20000d", &padded);
}

const Registrar registrar(register_workloads);

} // namespace
} // namespace zqbench
