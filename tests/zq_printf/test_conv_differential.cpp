// Differential test of the c, s, p, d, i, u, o, x and X conversions against
// the platform's snprintf: seeded random directives (flags in random order
// and repetition, widths and precisions written out or taken with "*",
// negative "*" included, length modifiers) with random values, compared
// byte for byte together with the result. The directives where zq_printf
// differs on purpose are listed in ONE place below (documented_difference);
// they still run, so a crash or a wrong count among them fails the test too.
//
// The seed is fixed so that every run checks the same directives; set
// ZQ_DIFF_SEED to explore others.
#include "capture.hpp"
#include "conv_args.hpp"
#include "zq_printf.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

using zqtest::Arg;

namespace {

// One random directive: its format, its arguments and what the predicate
// below needs to know about it.
struct Directive {
    std::string format;        // what zq_printf is given
    std::string oracle_format; // what snprintf is given (aliases translated)
    std::array<Arg, zqtest::kMaxArgs> args{};
    size_t nargs = 0;
    char letter = 'd';      // conversion letter as written
    std::string flags;      // flag characters as written
    std::string length;     // length modifier as written
    bool left = false;      // "-" written or a negative "*" width
    bool precision = false; // a precision is in effect
    long long precision_value = 0;
    bool null_argument = false; // null pointer for p or s
};

// ---------------------------------------------------------------------------
// The documented differences. Every directive for which this returns a
// reason is not compared with the C library; the README's table "Where
// zq_printf differs from the C library's printf" lists the same rows.
// ---------------------------------------------------------------------------

// Letters the C library does not have or reads differently: zq_printf takes
// D, I, O, U and P as d, i, o, u and p, and C and S as c and s (the C
// library reads C and S as wide-character conversions). These ARE compared,
// against the lower-case letter.
char oracle_letter(char letter) {
    switch (letter) {
    case 'D':
        return 'd';
    case 'I':
        return 'i';
    case 'O':
        return 'o';
    case 'U':
        return 'u';
    case 'P':
        return 'p';
    case 'C':
        return 'c';
    case 'S':
        return 's';
    default:
        return letter;
    }
}

bool is_known_letter(char c) {
    return std::strchr("cspdiouxXDIOUPCS", c) != nullptr;
}

const char *documented_difference(const Directive &d) {
    const char c = oracle_letter(d.letter);
    if (!is_known_letter(d.letter))
        return "unknown conversion letter: zq_printf prints nothing and takes no argument";
    if (c == 'p' && d.null_argument)
        return "p of the null pointer: 0x0 (0x with precision 0); the C library prints (nil)";
    if (c == 's' && d.null_argument && d.precision && d.precision_value < 6)
        return "s of the null pointer with a precision below 6: cut \"(null)\"; the C library "
               "prints nothing";
    if ((c == 'c' || c == 's') && d.flags.find('0') != std::string::npos && !d.left)
        return "0 flag with c and s: pads with zeros; the C library pads with spaces";
    if (c == 'p' && d.flags.find_first_of("+ ") != std::string::npos)
        return "+ and space flags with p: no sign; the C library prints one";
    if (std::strchr("cspCSP", d.letter) != nullptr && !d.length.empty())
        return "length modifier with c, s or p: ignored (no wide characters)";
    if (!d.length.empty() && d.length != "h" && d.length != "hh" && d.length != "l" &&
        d.length != "ll")
        return "L and mixed length modifiers with integers: L narrows like h, lh reads as hh";
    return nullptr;
}

// ---------------------------------------------------------------------------
// The generator.
// ---------------------------------------------------------------------------

const char *const kStrings[] = {
    "",
    "a",
    "abc",
    "hello, world",
    "-12",
    "+x",
    " lead",
    "0x1f",
    "tab\there",
    "\xc3\xa9t\xc3\xa9",
    ("a string that is long enough to need more than one screen line of "
     "output when it is printed whole, and then some more text")};

class Generator {
  public:
    explicit Generator(uint64_t seed) : rng_(seed) {}

    Directive next() {
        Directive d;
        d.letter = pick_letter();
        const char c = oracle_letter(d.letter);
        std::string spec;

        for (int n = range(0, 5); n > 0; --n)
            d.flags += "-+ 0#"[range(0, 4)];
        d.left = d.flags.find('-') != std::string::npos;
        spec += d.flags;

        switch (range(0, 9)) {
        case 0:
        case 1:
        case 2:
        case 3:
            break; // no width
        case 4:
        case 5:
        case 6:
            spec += std::to_string(range(1, 25));
            break;
        case 7:
            spec += std::to_string(range(1, 300));
            break;
        default: {
            int w = range(-30, 30);
            spec += '*';
            add(d, zqtest::I(w));
            if (w < 0) d.left = true;
        }
        }

        switch (range(0, 9)) {
        case 0:
        case 1:
        case 2:
        case 3:
            break; // no precision
        case 4:
            spec += '.';
            d.precision = true;
            break;
        case 5:
        case 6: {
            int p = chance(10) ? range(0, 300) : range(0, 25);
            spec += '.' + std::to_string(p);
            d.precision = true;
            d.precision_value = p;
            break;
        }
        default: {
            int p = range(-10, 30);
            spec += ".*";
            add(d, zqtest::I(p));
            d.precision = p >= 0;
            d.precision_value = p < 0 ? 0 : p;
        }
        }

        d.length = pick_length(c);
        spec += d.length;
        d.format = "[%" + spec + d.letter + "]";
        d.oracle_format = "[%" + spec + c + "]";
        if (is_known_letter(d.letter)) add(d, value(d, c));
        return d;
    }

  private:
    int range(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(int percent) { return range(0, 99) < percent; }

    static void add(Directive &d, Arg a) { d.args[d.nargs++] = a; }

    char pick_letter() {
        static constexpr std::string_view kCommon = "cspdiouxXdiuxdxs";
        static constexpr std::string_view kAliases = "DIOUPCS";
        static constexpr std::string_view kUnknown = "kqrwyvmK";
        int r = range(0, 99);
        if (r < 88) return kCommon[static_cast<size_t>(range(0, kCommon.size() - 1))];
        if (r < 97) return kAliases[static_cast<size_t>(range(0, kAliases.size() - 1))];
        return kUnknown[static_cast<size_t>(range(0, kUnknown.size() - 1))];
    }

    std::string pick_length(char c) {
        static const char *const kStandard[] = {"", "", "h", "hh", "l", "ll"};
        static const char *const kOther[] = {"L", "lh", "hl", "LL", "lL", "hL", "Ll", "lll", "hhh"};
        bool integer = std::strchr("diouxX", c) != nullptr;
        if (!integer) return chance(3) ? kStandard[range(2, 5)] : "";
        if (chance(5)) return kOther[range(0, 8)];
        return kStandard[range(0, 5)];
    }

    // A 64-bit value with a random number of significant bits, often small.
    uint64_t bits() {
        static constexpr uint64_t kEdges[] = {0,
                                              1,
                                              7,
                                              8,
                                              9,
                                              10,
                                              15,
                                              16,
                                              127,
                                              128,
                                              255,
                                              256,
                                              32767,
                                              32768,
                                              65535,
                                              65536,
                                              0x7fffffff,
                                              0x80000000,
                                              0xffffffff,
                                              0x100000000,
                                              0x7fffffffffffffff,
                                              0x8000000000000000,
                                              0xffffffffffffffff};
        if (chance(25)) return kEdges[range(0, std::size(kEdges) - 1)];
        return rng_() >> range(0, 63);
    }

    int64_t signed_bits() {
        uint64_t v = bits();
        return static_cast<int64_t>(chance(50) ? 0 - v : v);
    }

    // The argument in the type that both printfs read for this directive;
    // for the lengths outside the C standard, the type zq_printf reads.
    Arg value(Directive &d, char c) {
        switch (c) {
        case 'c': {
            static constexpr int kChars[] = {0, 'A', '+', '-', ' ', '0', 'x', 255, 321, -1, 256};
            return zqtest::I(chance(40) ? kChars[range(0, std::size(kChars) - 1)]
                                        : range(-300, 300));
        }
        case 's':
            if (chance(10)) {
                d.null_argument = true;
                return zqtest::S(nullptr);
            }
            return zqtest::S(kStrings[range(0, std::size(kStrings) - 1)]);
        case 'p':
            if (chance(10)) {
                d.null_argument = true;
                return zqtest::P(nullptr);
            }
            return zqtest::P(static_cast<uintptr_t>(bits() | 1));
        default:
            break;
        }
        const bool is_signed = c == 'd' || c == 'i';
        const std::string &l = d.length;
        if (l == "l" || l == "lL")
            return is_signed ? zqtest::L(static_cast<long>(signed_bits()))
                             : zqtest::UL(static_cast<unsigned long>(bits()));
        if (l == "ll" || l == "lll")
            return is_signed ? zqtest::LL(signed_bits()) : zqtest::ULL(bits());
        if (l.empty() && !is_signed) return zqtest::U(static_cast<unsigned>(bits()));
        return zqtest::I(static_cast<int>(signed_bits())); // none, h, hh and the rest read an int
    }

    std::mt19937_64 rng_;
};

uint64_t seed_from_environment() {
    const char *s = std::getenv("ZQ_DIFF_SEED");
    return s != nullptr ? std::strtoull(s, nullptr, 0) : 0x5eed2024ULL;
}

std::string describe(const Directive &d) {
    std::string s = "format \"" + d.format + "\" args:";
    for (size_t k = 0; k < d.nargs; ++k) {
        const Arg &a = d.args[k];
        switch (a.kind) {
        case Arg::Ptr:
            s += " ptr ";
            s += std::to_string(reinterpret_cast<uintptr_t>(a.p));
            break;
        case Arg::Str:
            if (a.s) {
                s += " \"";
                s += a.s;
                s += '"';
            } else {
                s += " (char*)0";
            }
            break;
        case Arg::UInt:
        case Arg::ULong:
        case Arg::ULLong:
            s += ' ';
            s += std::to_string(a.u);
            break;
        default:
            s += ' ';
            s += std::to_string(a.i);
            break;
        }
    }
    return s;
}

// ---------------------------------------------------------------------------
// Batching. A zq_printf call costs a record of its own, which dominates under
// the sanitizers, so directives that take arguments of the same shape (the same number of "*" and
// the same value type) are printed kGroup at a time in one call. Each argument still goes in its
// own C type.
// ---------------------------------------------------------------------------

constexpr size_t kGroup = 16;

template <class T> T as(const Arg &a);
template <> int as<int>(const Arg &a) {
    return static_cast<int>(a.i);
}
template <> unsigned as<unsigned>(const Arg &a) {
    return static_cast<unsigned>(a.u);
}
template <> long as<long>(const Arg &a) {
    return static_cast<long>(a.i);
}
template <> unsigned long as<unsigned long>(const Arg &a) {
    return static_cast<unsigned long>(a.u);
}
template <> long long as<long long>(const Arg &a) {
    return a.i;
}
template <> unsigned long long as<unsigned long long>(const Arg &a) {
    return a.u;
}
template <> const void *as<const void *>(const Arg &a) {
    return a.p;
}
template <> const char *as<const char *>(const Arg &a) {
    return a.s;
}

// The arguments of one directive as a tuple of the types Ts.
template <class... Ts, size_t... K>
std::tuple<Ts...> args_of(const Directive &d, std::index_sequence<K...>) {
    return std::tuple<Ts...>(as<Ts>(d.args[K])...);
}

template <class... Ts, size_t... K, size_t... M>
int print_group(const char *fmt, const Directive *const *ds, std::index_sequence<K...> k,
                std::index_sequence<M...>) {
    auto args = std::tuple_cat(args_of<Ts...>(*ds[M], k)...);
    return std::apply([fmt](auto... v) { return zq_printf(fmt, v...); }, args);
}

template <class... Stars>
int print_group_with_value(const char *fmt, const Directive *const *ds, bool has_value,
                           Arg::Kind kind) {
    auto run = [&]<class... Ts>() {
        return print_group<Ts...>(fmt, ds, std::index_sequence_for<Ts...>{},
                                  std::make_index_sequence<kGroup>{});
    };
    if (!has_value) return run.template operator()<Stars...>();
    switch (kind) {
    case Arg::Int:
        return run.template operator()<Stars..., int>();
    case Arg::UInt:
        return run.template operator()<Stars..., unsigned>();
    case Arg::Long:
        return run.template operator()<Stars..., long>();
    case Arg::ULong:
        return run.template operator()<Stars..., unsigned long>();
    case Arg::LLong:
        return run.template operator()<Stars..., long long>();
    case Arg::ULLong:
        return run.template operator()<Stars..., unsigned long long>();
    case Arg::Ptr:
        return run.template operator()<Stars..., const void *>();
    case Arg::Str:
        return run.template operator()<Stars..., const char *>();
    }
    return -1;
}

struct Shape {
    int stars;
    bool has_value;
    Arg::Kind kind;
    int key() const { return stars * 16 + (has_value ? 1 + kind : 0); }
};

Shape shape_of(const Directive &d) {
    bool has_value = is_known_letter(d.letter);
    int stars = static_cast<int>(d.nargs) - (has_value ? 1 : 0);
    return {stars, has_value, has_value ? d.args[d.nargs - 1].kind : Arg::Int};
}

// kGroup directives of one shape in one call; returns its result.
int print_grouped(const std::vector<const Directive *> &ds) {
    std::string fmt;
    for (const Directive *d : ds)
        fmt += d->format;
    Shape s = shape_of(*ds[0]);
    switch (s.stars) {
    case 0:
        return print_group_with_value<>(fmt.c_str(), ds.data(), s.has_value, s.kind);
    case 1:
        return print_group_with_value<int>(fmt.c_str(), ds.data(), s.has_value, s.kind);
    default:
        return print_group_with_value<int, int>(fmt.c_str(), ds.data(), s.has_value, s.kind);
    }
}

int print_one(const Directive &d) {
    auto zq = [](const char *f, auto... v) { return zq_printf(f, v...); };
    return zqtest::apply_args(zq, d.format.c_str(), d.args.data(), d.nargs);
}

// What the C library prints for one directive, and its result.
std::pair<std::string, int> oracle(const Directive &d) {
    char buf[4096];
    auto print = [&buf](const char *f, auto... v) {
        return std::snprintf(buf, sizeof buf, f, v...);
    };
    int n = zqtest::apply_args(print, d.oracle_format.c_str(), d.args.data(), d.nargs);
    if (n < 0 || n >= static_cast<int>(sizeof buf)) return {"<snprintf failed>", n};
    return {std::string(buf, static_cast<size_t>(n)), n};
}

constexpr int kDirectives = 120000;
constexpr int kBatch = 4000; // directives per capture of descriptor 1

// One zq_printf call of the batch: a group of directives of one shape, all
// compared or all excused, or a single directive left over.
struct Call {
    std::vector<const Directive *> members;
    bool compared = true;
};

TEST(Differential, MatchesTheCLibraryOutsideTheDocumentedDifferences) {
    const uint64_t seed = seed_from_environment();
    Generator gen(seed);
    int compared = 0, excused = 0, failures = 0;

    for (int done = 0; done < kDirectives && failures < 20; done += kBatch) {
        std::vector<Directive> batch;
        batch.reserve(kBatch);
        for (int k = 0; k < kBatch; ++k)
            batch.push_back(gen.next());

        std::vector<Call> calls;
        std::map<int, std::vector<const Directive *>> pending;
        for (const Directive &d : batch) {
            const bool compare = documented_difference(d) == nullptr;
            ++(compare ? compared : excused);
            auto &bucket = pending[shape_of(d).key() * 2 + (compare ? 1 : 0)];
            bucket.push_back(&d);
            if (bucket.size() == kGroup) {
                calls.push_back({bucket, compare});
                bucket.clear();
            }
        }
        for (auto &[key, bucket] : pending)
            for (const Directive *d : bucket)
                calls.push_back({{d}, (key & 1) != 0});

        std::vector<int> results;
        auto captured = zqtest::capture_stdout([&] {
            for (const Call &c : calls)
                results.push_back(c.members.size() == 1 ? print_one(*c.members[0])
                                                        : print_grouped(c.members));
            return 0;
        });

        size_t offset = 0;
        for (size_t k = 0; k < calls.size() && failures < 20; ++k) {
            const Call &call = calls[k];
            const int got_result = results[k];
            ASSERT_GE(got_result, 0) << describe(*call.members[0]) << " seed " << seed;
            ASSERT_LE(offset + static_cast<size_t>(got_result), captured.out.size());
            std::string got = captured.out.substr(offset, static_cast<size_t>(got_result));
            offset += static_cast<size_t>(got_result);
            if (!call.compared) continue;

            std::string want;
            int want_result = 0;
            for (const Directive *d : call.members) {
                auto [text, n] = oracle(*d);
                want += text;
                want_result += n;
            }
            if (got == want && got_result == want_result) continue;
            // Name the directives that differ, each printed on its own.
            for (const Directive *d : call.members) {
                auto alone = zqtest::capture_stdout([&] { return print_one(*d); });
                auto [text, n] = oracle(*d);
                if (alone.out == text && alone.result == n) continue;
                ++failures;
                ADD_FAILURE() << describe(*d) << " seed " << seed << "\n  zq_printf: \""
                              << alone.out << "\" (" << alone.result << ")\n  snprintf:  \"" << text
                              << "\" (" << n << ")";
            }
            if (call.members.size() > 1 && failures == 0)
                ADD_FAILURE() << "a group of " << call.members.size()
                              << " directives differs although each alone agrees";
        }
        EXPECT_EQ(offset, captured.out.size()) << "results do not add up to the output";
    }
    EXPECT_GE(compared + excused, kDirectives);
    // The documented differences must stay a small part of the draw.
    EXPECT_GE(compared, kDirectives * 3 / 4);
    RecordProperty("compared", compared);
    RecordProperty("excused", excused);
}

} // namespace
