// SPDX-License-Identifier: MIT
// The workloads: fixed, seeded inputs, each run through the four printers end
// to end and through the formatting-alone comparison of bench_format.hpp.
#include "bench_format.hpp"
#include "bench_support.hpp"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

namespace zqbench {
namespace {

// Builds the input sets and passes each one, with its printf format and the matching settings for
// the formatting-alone run, to workload(), which registers both kinds of benchmark. make() draws
// kInputs single values from one engine with a fixed seed, so a set is the same on every run; sets
// with several columns are filled by their own lambdas. Registration stores only a pointer to a
// set, and the benchmarks run after register_workloads has returned, so the sets must be static.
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
    // Drawing the exponent evenly gives each power of ten the same share: from 1e-10 to 1e10,
    // about half of the magnitudes lie below 1. Both bounds must be positive for the logarithms to
    // exist. The sign costs a second draw.
    double v = std::exp(uniform(r, std::log(lo), std::log(hi)));
    return (r() & 1) ? -v : v;
}

// One workload, end to end and formatting alone.
template <class... A>
void workload(const char *name, const char *fmt, const Inputs<A...> *in, Alone alt) {
    add_workload(name, fmt, in);
    add_alone(name, fmt, in, alt);
}

// The draws below index this with r() % 8, so the modulus must follow the number of words. The
// empty word leaves nothing but padding when a width is given.
const char *const kWords[] = {"", "a", "zq", "abc", "hello", "printf", "exactness", "x"};

void register_workloads() {
    // The cast keeps the low 32 bits, so about half of the values are negative.
    static const auto ints = make<int>(1, [](auto &r) { return static_cast<int>(r()); });
    workload("int %d", "%d", &ints, {"{}"});

    static const auto strings = [] {
        auto r = rng(2);
        Inputs<const char *, const char *, const char *> in;
        for (size_t k = 0; k < kInputs; ++k)
            in.emplace_back(kWords[r() % 8], kWords[r() % 8], kWords[r() % 8]);
        return in;
    }();
    // With "exactness" the last directive cuts to "exa" and adds seven spaces, while %5s prints
    // the whole word unpadded.
    workload("strings", "%s|%5s|%-10.3s", &strings, {"{}|{:>5}|{:<10.3}"});

    // The column types must agree with the directives in order; %c takes an int, hence the letter
    // stored as one. The pointers are random 48-bit numbers, only printed and never dereferenced.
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
    workload("mixed line", "%d %x %o %u %c %p %s\n", &mixed, {"{} {:x} {:o} {} {:c} {} {}\n"});
    // The same line with positions, as a translated format has them.
    workload("mixed line positional", "%1$d %2$x %3$o %4$u %5$c %6$p %7$s\n", &mixed,
             {"{0} {1:x} {2:o} {3} {4:c} {5} {6}\n"});

    static const auto doubles =
        make<double>(4, [](auto &r) { return log_uniform(r, 1e-10, 1e10); });
    // The 6 is the precision %f uses when none is written.
    workload("double %f", "%f", &doubles, {"{:f}", 6});

    static const auto unit = make<double>(5, [](auto &r) { return uniform(r, 0.0, 1.0); });
    workload("double %.17f", "%.17f", &unit, {"{:.17f}", 17});
    workload("double %.60f", "%.60f", &unit, {"{:.60f}", 60});

    // e and g on the same two value sets; to_chars in the matching style
    constexpr auto sci = std::chars_format::scientific;
    constexpr auto gen = std::chars_format::general;
    workload("double %e", "%e", &doubles, {"{:e}", 6, sci});
    workload("double %.17g", "%.17g", &doubles, {"{:.17g}", 17, gen});
    workload("double %g", "%g", &doubles, {"{:g}", 6, gen});
    workload("unit %e", "%e", &unit, {"{:e}", 6, sci});
    workload("unit %.17g", "%.17g", &unit, {"{:.17g}", 17, gen});
    workload("unit %g", "%g", &unit, {"{:g}", 6, gen});

    // Values of this size have about 300 digits before the point.
    static const auto huge = make<double>(6, [](auto &r) { return log_uniform(r, 1e299, 1e301); });
    workload("double %f near 1e300", "%f", &huge, {"{:f}", 6});

    static const auto subnormals = make<double>(7, [](auto &r) {
        // The mask clears the sign and exponent bits, which makes the value subnormal. Setting the
        // lowest bit rules out zero and makes the value an odd multiple of 2^-1074, so its exact
        // expansion needs all 1074 decimals.
        uint64_t bits = (r() & 0x000FFFFFFFFFFFFFull) | 1;
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    });
    workload("subnormal %.1074f", "%.1074f", &subnormals, {"{:.1074f}", 1074});

    // The factor lies between 1 and 1 + 2^-11 and is computed in long double, so the product can
    // fill mantissa bits that a plain double lacks.
    static const auto longs = make<long double>(8, [](auto &r) {
        return static_cast<long double>(log_uniform(r, 1e-10, 1e10)) *
               (1.0L + static_cast<long double>(r() >> 11) * 0x1p-53L * 0x1p-11L);
    });
    workload("long double %Lf", "%Lf", &longs, {"{:f}", 6});
    workload("long double %.30Lf", "%.30Lf", &longs, {"{:.30f}", 30});

    workload("double %a", "%a", &doubles, {"{:a}"});
    workload("double %.5a", "%.5a", &doubles, {"{:.5a}"});
    workload("long double %La", "%La", &longs, {"{:a}"});

    // All inputs are equal here. A double's expansion ends by the 1074th decimal, so more than
    // 3900 of the 5000 digits are trailing zeros.
    static const Inputs<double> tiny(kInputs, std::tuple<double>(1e-300));
    workload("1e-300 %.5000f", "%.5000f", &tiny, {"{:.5000f}", 5000});

    // At most three digits are printed, so nearly all of the output is padding.
    static const auto padded = make<int>(9, [](auto &r) { return static_cast<int>(r() % 1000); });
    workload("wide %20000d", "%20000d", &padded, {"{:20000}"});
}

const Registrar registrar(register_workloads);

} // namespace
} // namespace zqbench
