// SPDX-License-Identifier: MIT
// The value-by-precision grid: zq_snprintf against the C library's snprintf,
// formatting alone, for double and long double values from the smallest
// subnormal to the largest finite, each at precisions from 0 to the one that
// prints every digit of the value. Then the curve: time against precision for
// a tiny, an ordinary and a huge value, both printers.
//
// Each cell runs the two printers in alternating batches (the order flips
// every round), each batch timed with the monotonic clock and sized to take
// some tens of microseconds; a cell's time is the median over its rounds of
// the batch time per call, and its ratio is zq's median over the C library's.
// A cell keeps running rounds until its time budget is spent, with a floor of
// a few rounds, so the slow cells (milliseconds a call) take few repetitions.
// Every cell also checks that both printers wrote the same text (but for
// exact ties, which zq rounds half up); the exit status is 1 if one did not.
//
// Writes JSON on standard output; scripts/bench_report.py turns it into the
// grid's table and the curve's SVG.
//
// With --conv e or --conv g the grid measures %e or %g on the same values
// and precisions (and leaves the curve out).
//
//   zq_bench_grid [--budget-ms N] [--curve-budget-ms N] [--conv f|e|g]
#include "zq_printf.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace {

constexpr size_t kBufSize = 1 << 16; // the longest cell prints 16447 characters
char zq_buf[kBufSize];
char libc_buf[kBufSize];

constexpr double kBatchNs = 30e3; // a batch takes about this long
constexpr int kMaxBatch = 512;
constexpr int kMinRounds = 5;
constexpr int kMaxRounds = 400;

double now_ns() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double, std::nano>(clock::now().time_since_epoch()).count();
}

template <class T> const char *length_modifier() {
    return std::is_same_v<T, long double> ? "L" : "";
}

template <class T> struct Cell {
    const char *format;
    T value;
    int zq() const { return zq_snprintf(zq_buf, kBufSize, format, value); }
    int libc() const { return std::snprintf(libc_buf, kBufSize, format, value); }
};

struct Timing {
    double zq_ns = 0;   // median time per call
    double libc_ns = 0; // median time per call
    int rounds = 0;
    int batch = 0;
    bool same = false; // both printers wrote the same text
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

volatile int keep_result; // the printers' results go here, so no call is left out

template <class Print> double time_batch(const Print &print, int batch) {
    int sink = 0;
    double t0 = now_ns();
    for (int i = 0; i < batch; ++i)
        sink += print();
    double t = now_ns() - t0;
    keep_result = sink;
    return t / batch;
}

// The text is compared with the C library's except at an exact tie (the
// cut falls just before the value's last digit, always a 5), where zq rounds
// half up and the C library to even.
template <class T> Timing measure(const Cell<T> &cell, bool tie, double budget_ns) {
    Timing r;
    auto zq = [&] { return cell.zq(); };
    auto libc = [&] { return cell.libc(); };
    int n_zq = zq(), n_libc = libc(); // warms both and checks the text
    r.same = n_zq == n_libc && n_zq >= 0 && static_cast<size_t>(n_zq) < kBufSize &&
             (tie || std::memcmp(zq_buf, libc_buf, static_cast<size_t>(n_zq)) == 0);
    double one = std::max(time_batch(zq, 1), time_batch(libc, 1));
    r.batch = std::clamp(static_cast<int>(kBatchNs / std::max(one, 1.0)), 1, kMaxBatch);
    std::vector<double> zq_t, libc_t;
    double start = now_ns();
    for (int round = 0; round < kMaxRounds; ++round) {
        if (round >= kMinRounds && now_ns() - start >= budget_ns) break;
        if (round % 2 == 0) {
            zq_t.push_back(time_batch(zq, r.batch));
            libc_t.push_back(time_batch(libc, r.batch));
        } else {
            libc_t.push_back(time_batch(libc, r.batch));
            zq_t.push_back(time_batch(zq, r.batch));
        }
    }
    r.rounds = static_cast<int>(zq_t.size());
    r.zq_ns = median(zq_t);
    r.libc_ns = median(libc_t);
    return r;
}

// The precision that prints every digit of v: the count of its fraction
// digits, that is -e for v = m * 2^e with m odd (0 for an integer).
template <class T> int every_digit_precision(T v) {
    int e = 0;
    T m = std::frexp(v, &e);
    while (m != std::trunc(m)) {
        m *= 2;
        --e;
    }
    return e < 0 ? -e : 0;
}

// The significant digits of a fixed-point text (leading and trailing zeros
// and the point left out).
int significant_digits(const char *s) {
    std::string d;
    for (; *s; ++s)
        if (*s >= '0' && *s <= '9') d += *s;
    size_t first = d.find_first_not_of('0');
    if (first == std::string::npos) return 0;
    size_t last = d.find_last_not_of('0');
    return static_cast<int>(last - first + 1);
}

struct Value {
    const char *name;
    const char *text; // for strtod/strtold; null for the limits
    int limit;        // 1 smallest subnormal, 2 smallest normal, 3 largest finite
};

const Value kValues[] = {
    {"smallest subnormal", nullptr, 1},
    {"smallest normal", nullptr, 2},
    {"1e-4500", "1e-4500", 0},
    {"1e-4000", "1e-4000", 0},
    {"1e-1000", "1e-1000", 0},
    {"1e-300", "1e-300", 0},
    {"1e-30", "1e-30", 0},
    {"0.1", "0.1", 0},
    {"1e30", "1e30", 0},
    {"1e300", "1e300", 0},
    {"1e1000", "1e1000", 0},
    {"1e4000", "1e4000", 0},
    {"largest finite", nullptr, 3},
};

const int kPrecisions[] = {0, 6, 17, 30, 60, 100, 300, 1000, 1074, 1100, 4000, 4600, 5000, 10000};

// A value of this type, or 0 where it is not representable (the text
// underflows or overflows).
template <class T> T make_value(const Value &v) {
    switch (v.limit) {
    case 1:
        return std::numeric_limits<T>::denorm_min();
    case 2:
        return std::numeric_limits<T>::min();
    case 3:
        return std::numeric_limits<T>::max();
    default:
        break;
    }
    T x;
    if constexpr (std::is_same_v<T, double>)
        x = std::strtod(v.text, nullptr);
    else
        x = std::strtold(v.text, nullptr);
    return std::isfinite(x) ? x : T(0);
}

// An expansion is long from this many significant digits: there the C
// library's digit loop, not its per-call cost, sets its time.
constexpr int kLongExpansion = 100;

bool first_record = true;
int texts_differ = 0; // cells where zq's text was not the C library's

void record_begin() {
    std::printf("%s\n    ", first_record ? "" : ",");
    first_record = false;
}

// The conversion the grid measures: f (the default), e or g.
char grid_conv = 'f';

template <class T> std::string format_for(int precision, char conv = 'f') {
    char f[32];
    std::snprintf(f, sizeof f, "%%.%d%s%c", precision, length_modifier<T>(), conv);
    return f;
}

// Whether the cut at precision p falls just before the value's last digit
// (a 5: an exact tie), given its fraction digits and significant digits.
bool cut_is_tie(char conv, int p, int longest, int significant) {
    if (conv == 'f') return p >= 1 && p == longest - 1;
    if (longest == 0) return false; // an integer ends in any digit
    return conv == 'e' ? p >= 1 && p == significant - 2 : p >= 2 && p == significant - 1;
}

template <class T> void grid(const char *type, double budget_ns) {
    for (const Value &v : kValues) {
        T x = make_value<T>(v);
        if (x == 0) continue;
        int longest = every_digit_precision(x);
        std::string full = format_for<T>(longest);
        std::snprintf(libc_buf, kBufSize, full.c_str(), x);
        int significant = significant_digits(libc_buf);
        std::vector<int> precisions(std::begin(kPrecisions), std::end(kPrecisions));
        precisions.push_back(longest);
        for (size_t k = 0; k < precisions.size(); ++k) {
            int p = precisions[k];
            bool is_longest = k + 1 == precisions.size();
            std::string f = format_for<T>(p, grid_conv);
            Timing t = measure(Cell<T>{f.c_str(), x},
                               cut_is_tie(grid_conv, p, longest, significant), budget_ns);
            texts_differ += !t.same;
            record_begin();
            std::printf(
                "{\"conv\": \"%c\", \"type\": \"%s\", \"value\": \"%s\", \"precision\": %d, "
                "\"longest\": %s, \"every_digit_precision\": %d, "
                "\"significant_digits\": %d, \"every_digit\": %s, \"long\": %s, "
                "\"zq_ns\": %.1f, \"libc_ns\": %.1f, \"rounds\": %d, \"batch\": %d, "
                "\"same\": %s}",
                grid_conv, type, v.name, p, is_longest ? "true" : "false", longest, significant,
                p >= longest ? "true" : "false", significant >= kLongExpansion ? "true" : "false",
                t.zq_ns, t.libc_ns, t.rounds, t.batch, t.same ? "true" : "false");
            std::fflush(stdout);
        }
    }
}

// Precisions for the curve: a log-spaced sweep, denser where a tiny value's
// first significant digit or an expansion's last digit falls.
std::vector<int> curve_precisions(int first_digit, int longest, int most) {
    std::vector<int> p = {0};
    for (double x = 1; x < most; x *= 1.35)
        p.push_back(static_cast<int>(x));
    for (int d : {-100, -10, -1, 0, 1, 10, 100})
        p.push_back(std::max(0, first_digit + d));
    p.push_back(longest);
    p.push_back(most);
    std::sort(p.begin(), p.end());
    p.erase(std::unique(p.begin(), p.end()), p.end());
    return p;
}

template <class T>
void curve(const char *type, const char *role, const char *name, T x, int most, double budget_ns) {
    int longest = every_digit_precision(x);
    // The position of the first significant digit after the point, for a
    // value below 1 (0 otherwise).
    int first_digit =
        x < 1 ? static_cast<int>(std::ceil(-std::log10(static_cast<long double>(x)))) : 0;
    for (int p : curve_precisions(first_digit, longest, most)) {
        std::string f = format_for<T>(p);
        Timing t = measure(Cell<T>{f.c_str(), x}, p >= 1 && p == longest - 1, budget_ns);
        texts_differ += !t.same;
        record_begin();
        std::printf("{\"type\": \"%s\", \"role\": \"%s\", \"value\": \"%s\", \"precision\": %d, "
                    "\"zq_ns\": %.1f, \"libc_ns\": %.1f, \"rounds\": %d, \"same\": %s}",
                    type, role, name, p, t.zq_ns, t.libc_ns, t.rounds, t.same ? "true" : "false");
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char **argv) {
    double budget_ms = 40, curve_budget_ms = 20;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 < argc && std::strcmp(argv[i], "--budget-ms") == 0)
            budget_ms = std::atof(argv[++i]);
        else if (i + 1 < argc && std::strcmp(argv[i], "--curve-budget-ms") == 0)
            curve_budget_ms = std::atof(argv[++i]);
        else if (i + 1 < argc && std::strcmp(argv[i], "--conv") == 0 &&
                 std::strchr("feg", argv[i + 1][0]) != nullptr && argv[i + 1][0] != '\0')
            grid_conv = argv[++i][0];
        else {
            std::fprintf(stderr, "usage: zq_bench_grid [--budget-ms N] [--curve-budget-ms N] "
                                 "[--conv f|e|g]\n");
            return 2;
        }
    }
    std::printf("{\"long_expansion_digits\": %d,\n\"grid\": [", kLongExpansion);
    grid<double>("double", budget_ms * 1e6);
    grid<long double>("long double", budget_ms * 1e6);
    std::printf("\n],\n\"curve\": [");
    if (grid_conv != 'f') { // the curve is f's
        std::printf("\n]}\n");
        if (texts_differ) std::fprintf(stderr, "zq_bench_grid: %d texts differ\n", texts_differ);
        return texts_differ ? 1 : 0;
    }
    first_record = true;
    double cb = curve_budget_ms * 1e6;
    // Each curve runs to a little past the tiny value's last digit.
    int most = every_digit_precision(1e-300) * 11 / 10;
    curve<double>("double", "tiny", "1e-300", 1e-300, most, cb);
    curve<double>("double", "ordinary", "0.1", 0.1, most, cb);
    curve<double>("double", "huge", "1e300", 1e300, most, cb);
    long double tiny = std::strtold("1e-4000", nullptr);
    long double huge = std::strtold("1e4000", nullptr);
    if (tiny > 0 && std::isfinite(huge)) {
        most = every_digit_precision(tiny) * 11 / 10;
        curve<long double>("long double", "tiny", "1e-4000", tiny, most, cb);
        curve<long double>("long double", "ordinary", "0.1", 0.1L, most, cb);
        curve<long double>("long double", "huge", "1e4000", huge, most, cb);
    }
    std::printf("\n]}\n");
    if (texts_differ) std::fprintf(stderr, "zq_bench_grid: %d texts differ\n", texts_differ);
    return texts_differ ? 1 : 0;
}
