// SPDX-License-Identifier: MIT
// libFuzzer target for the printf family: the input is a format (up to the
// first NUL) and a pool of bytes for the arguments. Every piece of the format
// is printed with exactly the arguments it takes, by zq_printf (the sum of
// the results must equal the bytes that reached descriptor 1), by
// zq_asprintf (the same bytes and result), and by zq_snprintf at a random
// size into a buffer with guard bytes (the result is the full length, the
// stored part is the prefix, the NUL follows it, and nothing past it moves).
#include "directive_plan.hpp"
#include "zq_printf.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <type_traits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

using zqfuzz::Arg;

int g_sink = -1; // the memfd behind descriptor 1, set once at start-up

// The arguments of one piece, drawn once and passed to every printer.
struct Drawn {
    int stars[4];
    long long i = 0; // every integer kind, cut to its type when passed
    double d = 0;
    long double ld = 0;
    const char *s = nullptr;
    const wchar_t *ws = nullptr;
    void *p = nullptr;
    long long count = 0;       // where %n stores (any length fits)
    std::string text;          // the storage behind s
    std::wstring wide;         // the storage behind ws
    bool wide_kind = false;    // an lc or ls: ws is passed
};

Drawn draw(const zqfuzz::Piece &piece, FuzzedDataProvider &fdp, bool wide_string) {
    Drawn a;
    for (int &s : a.stars)
        s = fdp.ConsumeIntegralInRange<int>(-300, 300);
    switch (piece.value) {
    case Arg::none:
        break;
    case Arg::dbl: {
        uint64_t bits = fdp.ConsumeIntegral<uint64_t>();
        std::memcpy(&a.d, &bits, sizeof a.d);
        break;
    }
    case Arg::ldbl: {
        unsigned char bytes[sizeof(long double)] = {};
        for (size_t k = 0; k < 10 && k < sizeof bytes; ++k)
            bytes[k] = fdp.ConsumeIntegral<unsigned char>();
        std::memcpy(&a.ld, bytes, sizeof a.ld);
        break;
    }
    case Arg::pointer:
        if (wide_string) {
            if (!fdp.ConsumeBool()) {
                for (int n = fdp.ConsumeIntegralInRange<int>(0, 16); n > 0; --n)
                    a.wide.push_back(static_cast<wchar_t>(fdp.ConsumeIntegralInRange<uint32_t>(1, 0x10FFFF)));
                a.ws = a.wide.c_str();
            }
        } else if (!fdp.ConsumeBool()) {
            a.text = fdp.ConsumeRandomLengthString(64);
            a.s = a.text.c_str();
        }
        a.p = reinterpret_cast<void *>(fdp.ConsumeIntegral<uintptr_t>());
        break;
    case Arg::wint:
        a.i = fdp.ConsumeIntegralInRange<uint32_t>(0, 0x10FFFF);
        break;
    default:
        a.i = fdp.ConsumeIntegral<long long>();
        break;
    }
    return a;
}

template <class Print, class V>
int with_stars(Print &print, const zqfuzz::Piece &piece, const int *s, V v) {
    const char *f = piece.text.c_str();
    switch (piece.stars) {
    case 0:
        return print(f, v);
    case 1:
        return print(f, s[0], v);
    case 2:
        return print(f, s[0], s[1], v);
    case 3:
        return print(f, s[0], s[1], s[2], v);
    default:
        return print(f, s[0], s[1], s[2], s[3], v);
    }
}

// The closing letter of a piece's directive.
char letter_of(const zqfuzz::Piece &piece) {
    return piece.text.empty() ? '\0' : piece.text.back();
}

// Calls print(format, arguments...) with the piece's arguments in their
// types: the C type of each kind of the library's table.
template <class Print> int invoke(Print &print, const zqfuzz::Piece &piece, Drawn &a) {
    using ssize_type = std::make_signed_t<size_t>;
    const int *st = a.stars;
    switch (piece.value) {
    case Arg::none:
        return with_stars(print, piece, st, 0);
    case Arg::int_:
    case Arg::schar:
    case Arg::uchar:
    case Arg::short_:
    case Arg::ushort:
        return with_stars(print, piece, st, static_cast<int>(a.i));
    case Arg::uint_:
        return with_stars(print, piece, st, static_cast<unsigned>(a.i));
    case Arg::long_:
        return with_stars(print, piece, st, static_cast<long>(a.i));
    case Arg::ulong:
        return with_stars(print, piece, st, static_cast<unsigned long>(a.i));
    case Arg::llong:
        return with_stars(print, piece, st, a.i);
    case Arg::ullong:
        return with_stars(print, piece, st, static_cast<unsigned long long>(a.i));
    case Arg::ssize:
        return with_stars(print, piece, st, static_cast<ssize_type>(a.i));
    case Arg::size:
        return with_stars(print, piece, st, static_cast<size_t>(a.i));
    case Arg::intmax:
        return with_stars(print, piece, st, static_cast<intmax_t>(a.i));
    case Arg::uintmax:
        return with_stars(print, piece, st, static_cast<uintmax_t>(a.i));
    case Arg::ptrdiff:
    case Arg::uptrdiff:
        return with_stars(print, piece, st, static_cast<ptrdiff_t>(a.i));
    case Arg::wint:
        return with_stars(print, piece, st, static_cast<wint_t>(a.i));
    case Arg::dbl:
        return with_stars(print, piece, st, a.d);
    case Arg::ldbl:
        return with_stars(print, piece, st, a.ld);
    case Arg::pointer:
        switch (letter_of(piece)) {
        case 'n':
            return with_stars(print, piece, st, static_cast<void *>(&a.count));
        case 's':
        case 'S':
            if (a.wide_kind) return with_stars(print, piece, st, a.ws);
            return with_stars(print, piece, st, a.s);
        default:
            return with_stars(print, piece, st, a.p);
        }
    }
    return 0;
}

constexpr unsigned char kGuard = 0xA5;
constexpr size_t kFront = 16, kBack = 64;

// One piece through the three destinations; traps on any disagreement.
void check_piece(const zqfuzz::Piece &piece, FuzzedDataProvider &fdp) {
    Drawn a = draw(piece, fdp, piece.wide);
    a.wide_kind = piece.wide;

    off_t before = lseek(g_sink, 0, SEEK_END);
    auto to_stdout = [](const char *f, auto... v) { return zq_printf(f, v...); };
    int n = invoke(to_stdout, piece, a);
    if (n < 0) { // only a wide value that is no scalar value fails
        if (errno != EILSEQ) __builtin_trap();
        return;
    }
    off_t after = lseek(g_sink, 0, SEEK_END);
    if (after - before != n) __builtin_trap();
    std::string printed(static_cast<size_t>(n), '\0');
    if (n > 0 && pread(g_sink, printed.data(), printed.size(), before) != n) std::abort();

    char *text = nullptr;
    auto to_heap = [&text](const char *f, auto... v) { return zq_asprintf(&text, f, v...); };
    if (invoke(to_heap, piece, a) != n || text == nullptr) __builtin_trap();
    if (std::memcmp(text, printed.data(), printed.size()) != 0 || text[n] != '\0') __builtin_trap();
    std::free(text);

    size_t size = fdp.ConsumeIntegralInRange<size_t>(0, static_cast<size_t>(n) + 2);
    std::vector<unsigned char> area(kFront + size + kBack, kGuard);
    char *buf = reinterpret_cast<char *>(area.data() + kFront);
    auto to_buffer = [buf, size](const char *f, auto... v) {
        return zq_snprintf(buf, size, f, v...);
    };
    if (invoke(to_buffer, piece, a) != n) __builtin_trap();
    size_t stored = size == 0 ? 0 : std::min(size - 1, static_cast<size_t>(n));
    if (std::memcmp(buf, printed.data(), stored) != 0) __builtin_trap();
    size_t written = size == 0 ? 0 : stored + 1;
    if (size > 0 && buf[stored] != '\0') __builtin_trap();
    for (size_t k = 0; k < area.size(); ++k)
        if ((k < kFront || k >= kFront + written) && area[k] != kGuard) __builtin_trap();

    auto measure = [](const char *f, auto... v) { return zq_snprintf(nullptr, 0, f, v...); };
    if (invoke(measure, piece, a) != n) __builtin_trap();
}

// ---- Positional formats: printed whole, with the arguments in position
// order. Every pointer is the same zeroed block: an empty string, an empty
// wide string and room for any %n.

// How an argument travels: the C type it is passed as.
enum class Pass { i32, i64, f64, fld, ptr };

Pass pass_of(Arg k) {
    switch (k) {
    case Arg::long_:
    case Arg::ulong:
    case Arg::llong:
    case Arg::ullong:
    case Arg::ssize:
    case Arg::size:
    case Arg::intmax:
    case Arg::uintmax:
    case Arg::ptrdiff:
    case Arg::uptrdiff:
        return Pass::i64;
    case Arg::dbl:
        return Pass::f64;
    case Arg::ldbl:
        return Pass::fld;
    case Arg::pointer:
        return Pass::ptr;
    default:
        return Pass::i32;
    }
}

struct PositionalArgs {
    std::vector<Pass> pass;
    int i32[4];
    long long i64[4];
    double f64[4];
    long double fld[4];
    long long block[4] = {};
};

template <class Print, class... V>
int call_positional(Print &print, const char *f, const PositionalArgs &a, size_t k, V... v) {
    // a trailing 0 that no directive reads: never a call without arguments
    if constexpr (sizeof...(V) >= 4) {
        return print(f, v..., 0);
    } else {
        if (k == a.pass.size()) return print(f, v..., 0);
        switch (a.pass[k]) {
        case Pass::i32:
            return call_positional(print, f, a, k + 1, v..., a.i32[k]);
        case Pass::i64:
            return call_positional(print, f, a, k + 1, v..., a.i64[k]);
        case Pass::f64:
            return call_positional(print, f, a, k + 1, v..., a.f64[k]);
        case Pass::fld:
            return call_positional(print, f, a, k + 1, v..., a.fld[k]);
        case Pass::ptr:
            return call_positional(print, f, a, k + 1, v...,
                                   static_cast<const void *>(a.block));
        }
        return -1;
    }
}

// A positional format through the descriptor, the heap and a string: the
// three agree; a format the rules refuse is -1 with EINVAL everywhere and
// reaches the descriptor not at all.
void check_positional(const std::string &format, const zqfuzz::Positions &pos,
                      size_t before_output, FuzzedDataProvider &fdp) {
    PositionalArgs a;
    for (size_t k = 0; k < pos.kinds.size() && k < 4; ++k) {
        a.pass.push_back(pass_of(pos.kinds[k]));
        a.i32[k] = fdp.ConsumeIntegralInRange<int>(-300, 300);
        a.i64[k] = fdp.ConsumeIntegral<long long>();
        uint64_t bits = fdp.ConsumeIntegral<uint64_t>();
        std::memcpy(&a.f64[k], &bits, sizeof(double));
        a.fld[k] = static_cast<long double>(fdp.ConsumeFloatingPoint<double>());
    }
    const char *f = format.c_str();
    off_t before = lseek(g_sink, 0, SEEK_END);
    auto to_stdout = [](const char *ff, auto... v) { return zq_printf(ff, v...); };
    errno = 0;
    int n = call_positional(to_stdout, f, a, 0);
    int err = errno;
    off_t after = lseek(g_sink, 0, SEEK_END);
    if (!pos.valid) {
        // nothing reaches the descriptor, unless a full buffer of output
        // came before the first positional directive
        if (n != -1 || err != EINVAL) __builtin_trap();
        if (after != before && (before_output < ZQ_BUF_SIZE ||
                                static_cast<size_t>(after - before) > before_output))
            __builtin_trap();
        char small[8];
        auto to_buffer = [&small](const char *ff, auto... v) {
            return zq_snprintf(small, sizeof small, ff, v...);
        };
        errno = 0;
        if (call_positional(to_buffer, f, a, 0) != -1 || errno != EINVAL) __builtin_trap();
        return;
    }
    if (n < 0) {
        if (err != EILSEQ) __builtin_trap();
        return;
    }
    if (after - before != n) __builtin_trap();
    std::string printed(static_cast<size_t>(n), '\0');
    if (n > 0 && pread(g_sink, printed.data(), printed.size(), before) != n) std::abort();
    std::memset(a.block, 0, sizeof a.block);
    char *text = nullptr;
    auto to_heap = [&text](const char *ff, auto... v) { return zq_asprintf(&text, ff, v...); };
    if (call_positional(to_heap, f, a, 0) != n || text == nullptr) __builtin_trap();
    if (std::memcmp(text, printed.data(), printed.size()) != 0) __builtin_trap();
    std::free(text);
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
    bool positional = false;
    for (const auto &p : pieces) {
        if (p.stars > 4 || p.longest_digits > 4) return -1; // keep output small
        positional = positional || p.positional;
    }

    if (ftruncate(g_sink, 0) != 0 || lseek(g_sink, 0, SEEK_SET) != 0) std::abort();
    if (positional) {
        // A plain directive before the first positional one takes its
        // argument before the library can know the format is mixed: such
        // a call has no arguments this harness could pass.
        for (const auto &p : pieces) {
            if (p.positional) { // and so are its plain stars before its "$"
                for (int sp : p.star_pos)
                    if (sp == 0) return -1;
                break;
            }
            if (p.value != Arg::none || p.stars != 0) return -1;
        }
        zqfuzz::Positions pos = zqfuzz::positions_of(pieces);
        if (pos.valid && pos.kinds.size() > 4) return -1; // the harness passes four at most
        std::string head; // the output before the first positional directive takes nothing
        for (const auto &p : pieces) {
            if (p.positional) {
                head += p.text.substr(0, p.directive_at);
                break;
            }
            head += p.text;
        }
        char *measured = nullptr; // its directives ("%%", "%5%") take nothing
        int head_size = head.find('%') == std::string::npos
                            ? static_cast<int>(head.size())
                            : zq_asprintf(&measured, head.c_str(), 0);
        std::free(measured);
        check_positional(std::string(format), pos, head_size < 0 ? 0 : head_size, fdp);
        return 0;
    }
    for (const auto &p : pieces)
        check_piece(p, fdp);
    return 0;
}
