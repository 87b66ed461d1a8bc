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
// Each registers as "<workload>/alone <printer>".
#pragma once

#include "bench_support.hpp"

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
};

inline constexpr size_t kAloneBuf = 1 << 16; // the longest workload output fits

template <class... A>
void bm_alone_snprintf(benchmark::State &state, const char *fmt, const Inputs<A...> *in) {
    static char buf[kAloneBuf];
    run(state, fmt, *in,
        [](const char *f, const A &...a) { return std::snprintf(buf, sizeof buf, f, a...); });
}

// The label names the entry point measured, for the report.
template <class... A>
void bm_alone_zq(benchmark::State &state, const char *fmt, const Inputs<A...> *in) {
    static char buf[kAloneBuf];
    run(state, fmt, *in,
        [](const char *f, const A &...a) { return zq_snprintf(buf, sizeof buf, f, a...); });
    state.SetLabel("zq_snprintf");
}

#if ZQ_HAVE_FMT
template <class... A>
void bm_alone_fmt(benchmark::State &state, const char *ffmt, const Inputs<A...> *in) {
    static char buf[kAloneBuf];
    run(state, ffmt, *in, [](const char *f, const A &...a) {
        char *end = fmt::format_to(buf, fmt::runtime(f), a...);
        return static_cast<int>(end - buf);
    });
}
#endif

template <class T>
void bm_alone_to_chars(benchmark::State &state, int precision, const Inputs<T> *in) {
    static char buf[kAloneBuf];
    run(state, "", *in, [precision](const char *, const T &v) {
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision);
        return static_cast<int>(r.ptr - buf);
    });
}

template <class... A>
void add_alone(const std::string &base, const char *fmt, const Inputs<A...> *in, Alone alt) {
    benchmark::RegisterBenchmark((base + "/alone snprintf").c_str(), bm_alone_snprintf<A...>, fmt,
                                 in);
#if ZQ_HAVE_FMT
    if (alt.fmt_format != nullptr)
        benchmark::RegisterBenchmark((base + "/alone fmt").c_str(), bm_alone_fmt<A...>,
                                     alt.fmt_format, in);
#endif
    if constexpr (sizeof...(A) == 1) {
        using T = std::tuple_element_t<0, std::tuple<A...>>;
        if constexpr (std::is_floating_point_v<T>) {
            if (alt.precision >= 0)
                benchmark::RegisterBenchmark((base + "/alone to_chars").c_str(),
                                             bm_alone_to_chars<T>, alt.precision, in);
        }
    }
    benchmark::RegisterBenchmark((base + "/alone zq").c_str(), bm_alone_zq<A...>, fmt, in);
}

} // namespace zqbench
