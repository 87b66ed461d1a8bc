// libFuzzer target for zq_printf: the input is a format (up to the first NUL)
// and a pool of bytes for the arguments. Every piece of the format is printed
// with exactly the arguments it takes; the sum of the results must equal the
// bytes that reached descriptor 1.
#include "directive_plan.hpp"
#include "zq_printf.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using zqfuzz::Arg;

int g_sink = -1; // the memfd behind descriptor 1, set once at start-up

template <class... A> int call(const char *fmt, A... a) {
    return zq_printf(fmt, a...);
}

template <class V> int with_stars(const zqfuzz::Piece &p, const int *s, V v) {
    const char *f = p.text.c_str();
    switch (p.stars) {
    case 0:
        return call(f, v);
    case 1:
        return call(f, s[0], v);
    case 2:
        return call(f, s[0], s[1], v);
    case 3:
        return call(f, s[0], s[1], s[2], v);
    default:
        return call(f, s[0], s[1], s[2], s[3], v);
    }
}

int print_piece(const zqfuzz::Piece &p, FuzzedDataProvider &fdp, std::string &text_arg) {
    int stars[4];
    for (int &s : stars)
        s = fdp.ConsumeIntegralInRange<int>(-300, 300);
    switch (p.value) {
    case Arg::none:
        return with_stars(p, stars, 0);
    case Arg::int_:
        return with_stars(p, stars, fdp.ConsumeIntegral<int>());
    case Arg::llong:
        return with_stars(p, stars, fdp.ConsumeIntegral<long long>());
    case Arg::double_: {
        uint64_t bits = fdp.ConsumeIntegral<uint64_t>();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return with_stars(p, stars, d);
    }
    case Arg::ldouble: {
        unsigned char bytes[sizeof(long double)] = {};
        for (size_t k = 0; k < 10; ++k)
            bytes[k] = fdp.ConsumeIntegral<unsigned char>();
        long double ld;
        std::memcpy(&ld, bytes, sizeof ld);
        return with_stars(p, stars, ld);
    }
    case Arg::string:
        if (fdp.ConsumeBool()) return with_stars(p, stars, static_cast<const char *>(nullptr));
        text_arg = fdp.ConsumeRandomLengthString(64);
        return with_stars(p, stars, text_arg.c_str());
    case Arg::pointer:
        return with_stars(p, stars, reinterpret_cast<void *>(fdp.ConsumeIntegral<uintptr_t>()));
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    g_sink = memfd_create("zq-fuzz", 0);
    if (g_sink < 0 || dup2(g_sink, 1) < 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const uint8_t *nul = static_cast<const uint8_t *>(std::memchr(data, 0, size));
    size_t flen = nul ? static_cast<size_t>(nul - data) : size;
    std::string_view format(reinterpret_cast<const char *>(data), flen);
    FuzzedDataProvider fdp(nul ? nul + 1 : data + size, nul ? size - flen - 1 : 0);

    auto pieces = zqfuzz::plan(format);
    for (const auto &p : pieces)
        if (p.stars > 4 || p.longest_digits > 4) return -1; // keep output small

    if (ftruncate(g_sink, 0) != 0 || lseek(g_sink, 0, SEEK_SET) != 0) std::abort();
    long long total = 0;
    std::string text_arg;
    for (const auto &p : pieces) {
        int r = print_piece(p, fdp, text_arg);
        if (r < 0) __builtin_trap(); // nothing here can overflow or fail to write
        total += r;
    }
    off_t written = lseek(g_sink, 0, SEEK_END);
    if (written != total) __builtin_trap();
    return 0;
}
