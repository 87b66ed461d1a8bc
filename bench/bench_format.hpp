// SPDX-License-Identifier: MIT
// The formatting-alone comparison: each printer formats one call's output
// into memory, with no system call. The same seeded inputs as the end-to-end
// workloads go through
//
//   snprintf   the C library's snprintf into a buffer
//   fmt        {fmt}'s format_to with a format string read at run time
//              (fmt::runtime), when the build found {fmt}
//   to_chars   std::to_chars(fixed, precision), for workloads of one
//              floating-point argument
//   zq         zq_snprintf into a buffer
//
// Each registers as "<workload>/alone <printer>", and each but zq also as
// "<workload>/alone paired <printer>", which runs it call batch by call
// batch against zq for the ratio.
#pragma once

#include "bench_support.hpp"

#include <algorithm>
#include <charconv>
#include <string>
#include <type_traits>

#if ZQ_HAVE_FMT
#include <fmt/format.h>
#endif

namespace zqbench {

// How the other printers spell one workload: {fmt}'s format string, and the
// precision std::to_chars is given (-1: to_chars has no row).
struct Alone {
    const char *fmt_format = nullptr;
    int precision = -1;
    std::chars_format style = std::chars_format::fixed; // to_chars's style
};

inline constexpr size_t kAloneBuf = 1 << 16; // the longest workload output fits

// The printers, each a callable on one input's arguments returning the length.
struct SnprintfInto {
    const char *fmt;
    template <class... A> int operator()(const A &...a) const {
        static char buf[kAloneBuf];
        return std::snprintf(buf, sizeof buf, fmt, a...);
    }
};

struct ZqInto {
    const char *fmt;
    template <class... A> int operator()(const A &...a) const {
        static char buf[kAloneBuf];
        return zq_snprintf(buf, sizeof buf, fmt, a...);
    }
};

#if ZQ_HAVE_FMT
struct FmtInto {
    const char *fmt;
    template <class... A> int operator()(const A &...a) const {
        static char buf[kAloneBuf];
        char *end = fmt::format_to(buf, fmt::runtime(fmt), a...);
        return static_cast<int>(end - buf);
    }
};
#endif

struct ToCharsInto {
    int precision;
    std::chars_format style;
    template <class T> int operator()(const T &v) const {
        static char buf[kAloneBuf];
        auto r = std::to_chars(buf, buf + sizeof buf, v, style, precision);
        return static_cast<int>(r.ptr - buf);
    }
};

template <class P, class... A>
void bm_alone(benchmark::State &state, P print, const Inputs<A...> *in) {
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::apply(print, (*in)[k]));
        if (++k == in->size()) k = 0;
    }
}

// zq and one other printer in alternating batches of kBatch calls, each
// batch timed with the cycle counter: the ratio of the two printers' median
// batch times. Both meet the same moments of a busy machine, and a batch that
// the scheduler interrupts lands in the tail of its printer's times, not in
// the median. The counter may tick in steps of some tens of cycles (21 on the
// machine of BENCHMARKS.md); 32 calls a batch keep that below a per cent.
inline constexpr size_t kBatch = 32;

inline double median(std::vector<uint64_t> &v) {
    std::sort(v.begin(), v.end());
    return static_cast<double>(v[v.size() / 2]);
}

template <class P, class... A>
void bm_alone_paired(benchmark::State &state, ZqInto zq, P other, const Inputs<A...> *in) {
    std::vector<uint64_t> zq_times, other_times;
    size_t k = 0;
    bool zq_first = true;
    auto batch = [&](auto &print, size_t from) {
        uint64_t t0 = cycles();
        for (size_t i = 0; i < kBatch; ++i)
            benchmark::DoNotOptimize(std::apply(print, (*in)[(from + i) % in->size()]));
        return cycles() - t0;
    };
    for (auto _ : state) {
        uint64_t a = zq_first ? batch(zq, k) : batch(other, k);
        uint64_t b = zq_first ? batch(other, k) : batch(zq, k);
        zq_times.push_back(zq_first ? a : b);
        other_times.push_back(zq_first ? b : a);
        zq_first = !zq_first;
        k = (k + kBatch) % in->size();
    }
    state.counters["paired_ratio"] = median(zq_times) / median(other_times);
}

template <class P, class... A>
void add_printer(const std::string &base, const char *name, P print, ZqInto zq,
                 const Inputs<A...> *in) {
    benchmark::RegisterBenchmark((base + "/alone " + name).c_str(), bm_alone<P, A...>, print, in);
    benchmark::RegisterBenchmark((base + "/alone paired " + name).c_str(), bm_alone_paired<P, A...>,
                                 zq, print, in);
}

// The label names the entry point measured, for the report.
template <class... A> void bm_alone_zq(benchmark::State &state, ZqInto zq, const Inputs<A...> *in) {
    bm_alone(state, zq, in);
    state.SetLabel("zq_snprintf");
}

template <class... A>
void add_alone(const std::string &base, const char *fmt, const Inputs<A...> *in, Alone alt) {
    ZqInto zq{fmt};
    benchmark::RegisterBenchmark((base + "/alone zq").c_str(), bm_alone_zq<A...>, zq, in);
    add_printer(base, "snprintf", SnprintfInto{fmt}, zq, in);
#if ZQ_HAVE_FMT
    if (alt.fmt_format != nullptr) add_printer(base, "fmt", FmtInto{alt.fmt_format}, zq, in);
#endif
    if constexpr (sizeof...(A) == 1) {
        using T = std::tuple_element_t<0, std::tuple<A...>>;
        if constexpr (std::is_floating_point_v<T>) {
            if (alt.precision >= 0)
                add_printer(base, "to_chars", ToCharsInto{alt.precision, alt.style}, zq, in);
        }
    }
}

} // namespace zqbench
